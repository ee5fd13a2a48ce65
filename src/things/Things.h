#pragma once
// THINGS records of both map formats, the per-type tally, and the scan that
// writes each thing's listing line (things/Listing.h) and tallies it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <string_view>

#include "io/ByteReader.h"
#include "io/Format.h"
#include "io/MapFormat.h"
#include "io/DosWriter.h"
#include "io/SkillGroup.h"
#include "things/Flags.h"
#include "things/Game.h"
#include "things/Listing.h"
#include "things/MapThing.h"
#include "wad/Wad.h"

namespace veskar {

constexpr std::size_t recordSize(MapFormat format) { return format == MapFormat::Doom ? 10 : 20; }

// The Doom map format's low bits are the normalised flags as they stand,
// and Hexen's skill and ambush bits are theirs.
static_assert(doomflags::kSkills12 == kFlagSkills12 && doomflags::kSkill3 == kFlagSkill3 &&
              doomflags::kSkill4 == kFlagSkill4 && doomflags::kAmbush == kFlagAmbush &&
              doomflags::kMultiplayerOnly == kFlagMultiplayerOnly && doomflags::kNormalised == kNormalisedFlags);
static_assert(hexenflags::kSkillsAndAmbush == (kFlagSkills12 | kFlagSkill3 | kFlagSkill4 | kFlagAmbush));

inline int16_t normaliseFlags(MapFormat format, uint16_t rawFlags) {
  if (format == MapFormat::Doom) return static_cast<int16_t>(rawFlags & doomflags::kNormalised);
  int16_t flags = static_cast<int16_t>(rawFlags & hexenflags::kSkillsAndAmbush);
  if (!(rawFlags & hexenflags::kSinglePlayer)) flags |= kFlagMultiplayerOnly;
  return flags;
}
// The friend bit of later engines: in the Doom map format unless the guard
// bit says the high bits are an old editor's garbage.
inline bool isFriendFlag(MapFormat format, uint16_t rawFlags) {
  if (format == MapFormat::Hexen) return rawFlags & hexenflags::kFriend;
  return (rawFlags & doomflags::kFriend) && !(rawFlags & doomflags::kGuard);
}
// The games a thing is not in: in the Doom map format by the later engines'
// "not in" bits (unless the guard bit is set); in the Hexen map format by
// the bits of the games and classes it is in.
inline uint8_t absentFrom(MapFormat format, uint16_t rawFlags) {
  uint8_t games = 0;
  if (format == MapFormat::Doom) {
    if (rawFlags & doomflags::kGuard) return 0;
    if (rawFlags & doomflags::kNotCooperative) games |= absent::kCooperative;
    if (rawFlags & doomflags::kNotDeathmatch) games |= absent::kDeathmatch;
    return games;
  }
  if (!(rawFlags & hexenflags::kCooperative)) games |= absent::kCooperative;
  if (!(rawFlags & hexenflags::kDeathmatch)) games |= absent::kDeathmatch;
  if (!(rawFlags & hexenflags::kFighter)) games |= absent::kFighter;
  if (!(rawFlags & hexenflags::kCleric)) games |= absent::kCleric;
  if (!(rawFlags & hexenflags::kMage)) games |= absent::kMage;
  return games;
}

// Field offsets of a THINGS record, little-endian 16-bit fields.
struct RecordLayout {
  std::size_t x, y, angle, type, flags;
};
inline constexpr RecordLayout kDoomLayout{0, 2, 4, 6, 8};
// Hexen records lead with a thing id and carry a height after y; a special
// and its five arguments follow the flags.
inline constexpr RecordLayout kHexenLayout{2, 4, 8, 10, 12};

// Decodes one record of the format's size.
inline MapThing decodeMapThing(MapFormat format, const unsigned char* record) {
  const RecordLayout& layout = format == MapFormat::Doom ? kDoomLayout : kHexenLayout;
  MapThing thing;
  thing.x = readLeInt16(record + layout.x);
  thing.y = readLeInt16(record + layout.y);
  thing.angle = readLeInt16(record + layout.angle);
  thing.type = readLeInt16(record + layout.type);
  const uint16_t rawFlags = readLe16(record + layout.flags);
  thing.flags = normaliseFlags(format, rawFlags);
  thing.isFriend = isFriendFlag(format, rawFlags);
  thing.absent = absentFrom(format, rawFlags);
  return thing;
}


// The whole records of a THINGS lump, read from the reader's current
// position in blocks of many records; it ends at the first record the file
// cannot hold in full.
class RecordSource {
 public:
  RecordSource(ByteReader& wad, MapFormat format, const LumpEntry& lump);
  bool next(MapThing& thing) {
    if (at_ == end_ && !refill()) return false;
    thing = decodeMapThing(format_, block_.get() + at_);
    at_ += recordSize(format_);
    return true;
  }
  // Every thing left, each given to `each`, a block of records at a time
  // in a loop of its own: its place is kept in registers, not in the source.
  template <typename Each>
  void forEach(Each each) {
    const std::size_t size = recordSize(format_);
    while (at_ != end_ || refill()) {
      const unsigned char* const block = block_.get();
      for (std::size_t at = at_, end = end_; at != end; at += size) each(decodeMapThing(format_, block + at));
      at_ = end_;
    }
  }

 private:
  bool refill();

  ByteReader& wad_;
  MapFormat format_;
  uint32_t remaining_;  // records not yet read
  std::unique_ptr<unsigned char[]> block_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

struct TallyEntry {
  int16_t type = 0;
  // Per skill group, and last every thing of the type tallied, on a skill
  // or none: a thing adds to all four in one step.
  int32_t counts[kSkillGroups + 1] = {};
  int32_t things() const { return counts[kSkillGroups]; }
};

// Every possible 16-bit type has room; entries keep the order in which their
// type first occurs, and a type's entry is found through an index by type.
// Its memory comes back for the next tally (one per level): a tally
// destroyed keeps its emptied buffers for the next one made, so that a run
// of many levels allocates and clears them once.
class TypeTally {
 public:
  TypeTally();
  ~TypeTally();
  TypeTally(TypeTally&& other) noexcept;
  TypeTally& operator=(TypeTally&& other) noexcept;

  int count() const { return count_; }
  const TallyEntry& entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
  // The entry of a type, or nullptr.
  const TallyEntry* find(int16_t type) const;
  TallyEntry& findOrAdd(int16_t type) {
    // Inline for the types seen before, nearly every thing of a level.
    if (slotByType_) {
      const int32_t slot = slotByType_[slotOf(type)];
      if (slot != 0) return entries_[static_cast<std::size_t>(slot - 1)];
    }
    return add(type);
  }
  // Empty again, for the next level; costs what the entries used.
  void clear();

 private:
  static std::size_t slotOf(int16_t type) { return static_cast<uint16_t>(type); }

  TallyEntry& add(int16_t type);

  // Allocated by the first thing tallied, as zero pages that the system
  // supplies when first touched: a run costs what its types use.
  void allocate();

  struct FreeMemory {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<TallyEntry[], FreeMemory> entries_;
  std::unique_ptr<int32_t[], FreeMemory> slotByType_;  // entry index + 1; 0: no entry yet
  struct Spare;
  static Spare& spare();
  int count_ = 0;
};

inline void tallyThing(TypeTally& tally, const MapThing& thing) {
  // By the skill bits: what a thing adds to each count, and one thing.
  static constexpr int32_t kAdds[8][kSkillGroups + 1] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1},
                                                         {0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
  TallyEntry& entry = tally.findOrAdd(thing.type);
  const int32_t* const adds = kAdds[thing.flags & 7];
  for (int lane = 0; lane <= kSkillGroups; ++lane) entry.counts[lane] += adds[lane];
}

// The source is a RecordSource or a KeptThingSource: anything whose next()
// gives the things in order. `friendlyTypes`, when given, holds by type
// (as uint16_t) whether a thing of it is a friend whatever its flags (a
// mod's FRIENDLY class).

// How many of the things the game counts are of types that `known` does
// not hold (by type, as uint16_t), and how many of those `otherKnown` holds.
struct UnknownCount {
  int64_t tallied = 0, unknown = 0, otherKnown = 0;
};
template <typename Source>
UnknownCount countUnknowns(Source& things, const Game& game, const std::vector<bool>& known,
                           const std::vector<bool>& otherKnown, const std::vector<bool>* friendlyTypes = nullptr) {
  UnknownCount count;
  const uint8_t leftOut = game.absentMask();
  things.forEach([&](MapThing thing) {
    const auto type = static_cast<uint16_t>(thing.type);
    if (friendlyTypes && (*friendlyTypes)[type]) thing.isFriend = true;
    if (!counts(game, leftOut, thing)) return;
    ++count.tallied;
    if (known[type]) return;
    ++count.unknown;
    count.otherKnown += otherKnown[type];
  });
  return count;
}

// Writes the listing head and one line per thing of the source, and tallies
// the things the game counts into the tally, emptied first. `heading` is
// the level argument as the listing's heading shows it. False at the
// listing's first failed write, which ends the scan: nothing more is read
// or formatted.
template <typename Source>
bool scanThings(Source& things, DosWriter& listing, std::string_view wadPath, std::string_view heading,
                const Game& game, TypeTally& tally, const std::vector<bool>* friendlyTypes = nullptr) {
  tally.clear();
  writeListingHead(listing, wadPath, heading);
  MapThing thing;
  const char* const table = listingFieldTable();
  const uint8_t leftOut = game.absentMask();
  const bool singlePlay = game.mode == GameMode::Single;
  for (IndexColumn index; !listing.failed() && things.next(thing); index.next()) {
    if (friendlyTypes && (*friendlyTypes)[static_cast<uint16_t>(thing.type)]) thing.isFriend = true;
    listing.endLine(formatThingLine(listing.lineSpace(kThingLineMax), index, thing, table, leftOut, singlePlay));
    if (counts(game, leftOut, thing)) tallyThing(tally, thing);
  }
  return !listing.failed();
}

}  // namespace veskar

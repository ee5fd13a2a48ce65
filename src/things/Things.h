#pragma once
// THINGS records of both map formats, the thing listing and the per-type tally.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "io/ByteReader.h"
#include "io/Format.h"
#include "io/DosWriter.h"
#include "io/SkillGroup.h"
#include "things/Flags.h"
#include "things/Game.h"
#include "things/MapThing.h"
#include "wad/Wad.h"

namespace veskar {

enum class MapFormat { Doom, Hexen };

constexpr std::size_t recordSize(MapFormat format) { return format == MapFormat::Doom ? 10 : 20; }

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
  int32_t counts[kSkillGroups] = {};
};

// Every possible 16-bit type has room; entries keep the order in which their
// type first occurs, and a type's entry is found through an index by type.
class TypeTally {
 public:
  TypeTally();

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
  int count_ = 0;
};

inline void tallyThing(TypeTally& tally, const MapThing& thing) {
  TallyEntry& entry = tally.findOrAdd(thing.type);
  for (int group = 0; group < kSkillGroups; ++group) entry.counts[group] += (thing.flags >> group) & 1;
}

// The listing's index column: the "%6i" text of a thing's index, counted
// up in place from one line to the next rather than formatted anew.
class IndexColumn {
 public:
  explicit IndexColumn(uint32_t first = 0) {
    char text[24];  // what appendField6 may write
    const std::size_t length = static_cast<std::size_t>(appendField6(text, first) - text);
    start_ = kEnd - length;
    std::memcpy(text_ + start_, text, length);
  }
  std::string_view text() const { return {text_ + start_, kEnd - start_}; }
  // Copies the text to `out`, which must have room for 16 bytes more than
  // it; returns the text's length. A fixed copy: no call for every line.
  std::size_t copyTo(char* out) const {
    std::memcpy(out, text_ + start_, kEnd);
    return kEnd - start_;
  }
  void next() {
    std::size_t at = kEnd;
    while (at-- > start_) {
      if (text_[at] == '9') {
        text_[at] = '0';
        continue;
      }
      text_[at] = text_[at] == ' ' ? '1' : static_cast<char>(text_[at] + 1);
      return;
    }
    text_[--start_] = '1';  // 999999 becomes 1000000: the column widens
  }

 private:
  static constexpr std::size_t kEnd = 16;  // room for every 32-bit index
  char text_[2 * kEnd] = {};               // and for copyTo's fixed copy
  std::size_t start_;
};

// The listing's columns are formatted from small tables and one large one,
// inline in the scan's loop.
namespace listing {

// From the flags on: the ATTRIB column (the flags' value), then " X |"
// where a bit is set and "   |" where it is not, for every value of the
// five normalised bits; 31 characters an entry.
struct FlagColumns {
  static constexpr std::size_t kLength = 31;
  char text[32][32] = {};
  constexpr FlagColumns() {
    for (int flags = 0; flags < 32; ++flags) {
      char* out = text[flags];
      for (char c : {' ', ' ', ' ', ' ', ' '}) *out++ = c;
      *out++ = ' ';
      if (flags >= 10) out[-1] = static_cast<char>('0' + flags / 10);
      *out++ = static_cast<char>('0' + flags % 10);
      for (char c : {' ', ' ', ' ', '|'}) *out++ = c;
      for (int bit = 0; bit < 5; ++bit) {
        const bool set = (flags >> bit) & 1;
        for (char c : {' ', set ? 'X' : ' ', ' ', '|'}) *out++ = c;
      }
    }
  }
};
inline constexpr FlagColumns kFlagColumns;

// Appends the "%6i" text of v, from `table` (listingFieldTable()) for the
// 16-bit values: 8 bytes are written, the 2 after the field are room.
inline char* appendField(char* out, int32_t v, const char* table) {
  if (v < -32768 || v > 32767) return appendField6(out, v);
  std::memcpy(out, table + static_cast<std::size_t>(v + 32768) * 8, 8);
  return out + 6;
}

}  // namespace listing

// The "%6i" text of every 16-bit value, 8 bytes an entry, made once (512 KiB).
const char* listingFieldTable();

// The columns after the index; returns their length. A thing the game
// leaves out (its absent bits in `leftOut`) is marked so.
inline std::size_t formatThingColumns(char* p, const MapThing& thing, const char* table, uint8_t leftOut = 0) {
  char* const start = p;
  for (int32_t field : {thing.x, thing.y, thing.angle, int32_t{thing.type}}) {
    *p++ = ' ';
    p = listing::appendField(p, field, table);
  }
  std::memcpy(p, listing::kFlagColumns.text[thing.flags & 0x1F], listing::FlagColumns::kLength);
  p += listing::FlagColumns::kLength;
  if (thing.absent & leftOut) {
    std::memcpy(p, "  Left out", 10);
    p += 10;
  } else if (thing.flags & kFlagMultiplayerOnly) {
    std::memcpy(p, "  Multi", 7);
    p += 7;
  } else if (thing.isFriend) {
    std::memcpy(p, "  Friend", 8);
    p += 8;
  }
  return static_cast<std::size_t>(p - start);
}

// The listing's line for a thing, without its line end; returns its length.
inline std::size_t formatThingLine(char* out, const IndexColumn& index, const MapThing& thing, const char* table,
                                   uint8_t leftOut = 0) {
  const std::size_t indexLength = index.copyTo(out);
  return indexLength + formatThingColumns(out + indexLength, thing, table, leftOut);
}
constexpr std::size_t kThingLineMax = 112;

// Writes the listing head and one line per thing of the source, and tallies
// the things the game counts into the tally, emptied first. `heading` is the
// level argument as the listing's heading shows it. False at the
// listing's first failed write, which ends the scan: nothing more is read or
// formatted.
// The source is a RecordSource or a KeptThingSource: anything whose next()
// gives the things in order.
void writeListingHead(DosWriter& listing, std::string_view wadPath, std::string_view heading);

template <typename Source>
bool scanThings(Source& things, DosWriter& listing, std::string_view wadPath, std::string_view heading,
                const Game& game, TypeTally& tally) {
  tally.clear();
  writeListingHead(listing, wadPath, heading);
  MapThing thing;
  const char* const table = listingFieldTable();
  const uint8_t leftOut = game.absentMask();
  for (IndexColumn index; !listing.failed() && things.next(thing); index.next()) {
    listing.endLine(formatThingLine(listing.lineSpace(kThingLineMax), index, thing, table, leftOut));
    if (counts(game, leftOut, thing)) tallyThing(tally, thing);
  }
  return !listing.failed();
}

}  // namespace veskar

#pragma once
// THINGS records of both map formats, the thing listing and the per-type tally.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "io/ByteReader.h"
#include "io/DosWriter.h"
#include "io/SkillGroup.h"
#include "things/MapThing.h"
#include "wad/Wad.h"

namespace veskar {

enum class MapFormat { Doom, Hexen };

constexpr std::size_t recordSize(MapFormat format) { return format == MapFormat::Doom ? 10 : 20; }

inline int16_t normaliseFlags(MapFormat format, uint16_t rawFlags) {
  if (format == MapFormat::Doom) return static_cast<int16_t>(rawFlags & 0x001F);
  constexpr uint16_t kHexenSinglePlayer = 0x0100;
  int16_t flags = static_cast<int16_t>(rawFlags & 0x000F);
  if (!(rawFlags & kHexenSinglePlayer)) flags |= kFlagMultiplayerOnly;
  return flags;
}
// The friend bit of later engines: 0x0080 in the Doom map format unless the
// guard bit 0x0100 says the high bits are an old editor's garbage; 0x2000
// in the Hexen map format.
inline bool isFriendFlag(MapFormat format, uint16_t rawFlags) {
  if (format == MapFormat::Hexen) return rawFlags & 0x2000;
  constexpr uint16_t kDoomFriend = 0x0080;
  constexpr uint16_t kDoomGuard = 0x0100;
  return (rawFlags & kDoomFriend) && !(rawFlags & kDoomGuard);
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
  TallyEntry& findOrAdd(int16_t type);
  // Empty again, for the next level; costs what the entries used.
  void clear();

 private:
  static std::size_t slotOf(int16_t type) { return static_cast<uint16_t>(type); }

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

void tallyThing(TypeTally& tally, const MapThing& thing);

// Whether the tally counts the thing: not when it is multiplayer-only or a friend.
bool isTallied(const MapThing& thing);

// The listing's index column: the "%6i" text of a thing's index, counted
// up in place from one line to the next rather than formatted anew.
class IndexColumn {
 public:
  IndexColumn() { std::memcpy(text_ + kEnd - 6, "     0", 6); }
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
  std::size_t start_ = kEnd - 6;
};

// The listing's line for a thing, without its line end; returns its length.
std::size_t formatThingLine(char* out, const IndexColumn& index, const MapThing& thing);
// The same for thing `index`.
std::size_t formatThingLine(char* out, uint32_t index, const MapThing& thing);
constexpr std::size_t kThingLineMax = 112;

// Writes the listing head and one line per thing of the source, and tallies
// the things that count. False at the listing's first failed write, which
// ends the scan: nothing more is read or formatted.
// The source is a RecordSource or a KeptThingSource: anything whose next()
// gives the things in order.
void writeListingHead(DosWriter& listing, std::string_view wadPath, std::string_view levelArgument);

template <typename Source>
bool scanThings(Source& things, DosWriter& listing, std::string_view wadPath, std::string_view levelArgument,
                TypeTally& tally) {
  writeListingHead(listing, wadPath, levelArgument);
  MapThing thing;
  for (IndexColumn index; !listing.failed() && things.next(thing); index.next()) {
    listing.endLine(formatThingLine(listing.lineSpace(kThingLineMax), index, thing));
    if (isTallied(thing)) tallyThing(tally, thing);
  }
  return !listing.failed();
}

}  // namespace veskar

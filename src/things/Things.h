#pragma once
// THINGS records of both map formats, the thing listing and the per-type tally.
#include <cstdint>
#include <cstdlib>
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

int16_t normaliseFlags(MapFormat format, uint16_t rawFlags);
// The friend bit of later engines: 0x0080 in the Doom map format unless the
// guard bit 0x0100 says the high bits are an old editor's garbage; 0x2000
// in the Hexen map format.
bool isFriendFlag(MapFormat format, uint16_t rawFlags);

// Decodes one record of the format's size.
MapThing decodeMapThing(MapFormat format, const unsigned char* record);

// Reads one record; false when the file ends inside it.
bool readMapThing(ByteReader& wad, MapFormat format, MapThing& thing);

// The whole records of a THINGS lump, read from the reader's current
// position; it ends at the first record the file cannot hold in full.
class RecordSource : public ThingSource {
 public:
  RecordSource(ByteReader& wad, MapFormat format, const LumpEntry& lump)
      : wad_(wad), format_(format), remaining_(lump.size / static_cast<uint32_t>(recordSize(format))) {}
  bool next(MapThing& thing) override;

 private:
  ByteReader& wad_;
  MapFormat format_;
  uint32_t remaining_;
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

// The listing's line for thing `index`, without its line end; returns its length.
std::size_t formatThingLine(char* out, uint32_t index, const MapThing& thing);
constexpr std::size_t kThingLineMax = 112;

// Writes the listing head and one line per thing of the source, and tallies
// the things that count. False at the listing's first failed write, which
// ends the scan: nothing more is read or formatted.
bool scanThings(ThingSource& things, DosWriter& listing, std::string_view wadPath,
                std::string_view levelArgument, TypeTally& tally);

}  // namespace veskar

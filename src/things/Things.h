#pragma once
// THINGS records of both map formats, the thing listing and the per-type tally.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "io/ByteReader.h"
#include "io/DosWriter.h"
#include "io/SkillGroup.h"
#include "wad/Wad.h"

namespace veskar {

enum class MapFormat { Doom, Hexen };

constexpr std::size_t recordSize(MapFormat format) { return format == MapFormat::Doom ? 10 : 20; }

// Normalised flags, the same in both formats: bits 0-2 the skill groups,
// bit 3 deaf (ambush), bit 4 multiplayer-only.
constexpr int16_t kFlagMultiplayerOnly = 0x10;

struct MapThing {
  int16_t x = 0;
  int16_t y = 0;
  int16_t angle = 0;
  int16_t type = 0;
  int16_t flags = 0;  // normalised: bits 0-2 skill groups, 3 deaf, 4 multiplayer-only
};

int16_t normaliseFlags(MapFormat format, uint16_t rawFlags);

// Decodes one record of the format's size.
MapThing decodeMapThing(MapFormat format, const unsigned char* record);

// Reads one record; false when the file ends inside it.
bool readMapThing(ByteReader& wad, MapFormat format, MapThing& thing);

struct TallyEntry {
  int16_t type = 0;
  bool matched = false;
  int32_t counts[kSkillGroups] = {};
};

// Every possible 16-bit type has room; entries keep the order in which their
// type first occurs, and a type's entry is found through an index by type.
class TypeTally {
 public:
  TypeTally();

  int count() const { return count_; }
  TallyEntry& entry(int index) { return entries_[static_cast<std::size_t>(index)]; }
  const TallyEntry& entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
  // The entry of a type, or nullptr.
  TallyEntry* find(int16_t type);
  TallyEntry& findOrAdd(int16_t type);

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

// The listing's line for thing `index`, without its line end; returns its length.
std::size_t formatThingLine(char* out, uint32_t index, const MapThing& thing);
constexpr std::size_t kThingLineMax = 96;

// Writes the listing head and one line per whole record of the lump, tallies
// the things that are not multiplayer-only, then closes the WAD and the
// listing. False when the listing could not be written in full.
bool scanThings(ByteReader& wad, MapFormat format, const LumpEntry& thingsEntry,
                DosWriter& listing, std::string_view wadPath, std::string_view levelArgument,
                TypeTally& tally);

}  // namespace veskar

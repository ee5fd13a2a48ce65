// Arbitrary bytes as a WAD file: header, directory, listing, the level
// lookups of both modes and the scan in both map formats and UDMF.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "io/ByteReader.h"
#include "things/Things.h"
#include "udmf/ThingReader.h"
#include "wad/Wad.h"

using namespace veskar;

namespace {

void scan(ByteReader& wad, MapFormat format, const LevelLumps& lumps) {
  DosWriter listing;
  std::FILE* sink = std::fopen("/dev/null", "wb");
  if (!sink) return;
  listing.open(sink);
  static auto tally = std::make_unique<TypeTally>();
  tally->clear();
  wad.seek(lumps.things.filePosition);
  if (lumps.format == LevelFormat::Udmf) {
    TextmapThings read = readTextmap(wad, lumps.things.size);
    KeptThingSource source(read.things);
    scanThings(source, listing, "fuzz.wad", "MAP01", *tally);
  } else {
    RecordSource source(wad, format, lumps.things);
    scanThings(source, listing, "fuzz.wad", "MAP01", *tally);
  }
  listing.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ByteReader wad(veskarfuzz::openBytes(data, size));
  if (!wad) return 0;
  const Directory directory = readDirectory(wad, readWadHeader(wad));
  if (directory.size() * kEntrySize > size) __builtin_trap();  // never more entries than the file holds
  listLumpNames(directory, veskarfuzz::nullConsole());
  findLumps(directory, "DEHACKED");
  // The seeds name their level MAP01; the first lump name of a mutated
  // directory is found too when it happens to be MAP01.
  if (auto marker = findLevelMarker(directory, "MAP01")) {
    if (auto lumps = findLevelLumps(directory, *marker)) {
      scan(wad, MapFormat::Doom, *lumps);
      scan(wad, MapFormat::Hexen, *lumps);
    }
  }
  // Every level the all-levels mode would find, each looked up once.
  uint32_t levels = 0;
  for (auto marker = findNextLevel(directory, 0); marker && levels < 64; marker = findNextLevel(directory, *marker + 1)) {
    if (*marker >= directory.size()) __builtin_trap();
    findLevelLumps(directory, *marker);
    ++levels;
  }
  return 0;
}

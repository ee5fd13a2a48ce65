// Arbitrary bytes as a WAD file: header, listing, both lookups and the scan
// in both map formats and UDMF.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "io/ByteReader.h"
#include "things/Things.h"
#include "udmf/ThingReader.h"
#include "wad/Wad.h"

using namespace veskar;

namespace {

void analyse(const uint8_t* data, std::size_t size, MapFormat format, const std::string& level) {
  ByteReader wad(veskarfuzz::openBytes(data, size));
  if (!wad) return;
  std::FILE* console = veskarfuzz::nullConsole();
  WadHeader header = readWadHeader(wad);
  auto marker = findLevelMarker(wad, header, level, console);
  if (!marker) return;
  auto things = findThingsLump(wad, header, *marker, level, console);
  if (!things) return;
  wad.seek(things->things.filePosition);
  DosWriter listing;
  if (!listing.open("/dev/null")) return;
  static auto tally = std::make_unique<TypeTally>();
  *tally = TypeTally();
  if (things->udmf) {
    ThingReader source(wad, things->things.size);
    scanThings(source, listing, "fuzz.wad", level, *tally);
  } else {
    RecordSource source(wad, format, things->things);
    scanThings(source, listing, "fuzz.wad", level, *tally);
  }
  listing.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  {
    ByteReader wad(veskarfuzz::openBytes(data, size));
    if (wad) listLumpNames(wad, readWadHeader(wad), veskarfuzz::nullConsole());
  }
  // The seeds name their level MAP01; the first lump name of a mutated
  // directory is found too when it happens to be MAP01.
  analyse(data, size, MapFormat::Doom, "MAP01");
  analyse(data, size, MapFormat::Hexen, "MAP01");
  return 0;
}

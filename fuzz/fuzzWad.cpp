// Arbitrary bytes as a WAD file: header, directory, listing, the level
// lookups of both modes and the scan in both map formats and UDMF; and as
// the text of the lumps that title levels.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "io/ByteReader.h"
#include "things/Things.h"
#include "udmf/ThingReader.h"
#include "mapinfo/Mapinfo.h"
#include "titles/Titles.h"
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
    scanThings(source, listing, "fuzz.wad", "MAP01", Game(), *tally);
  } else {
    RecordSource source(wad, format, lumps.things);
    scanThings(source, listing, "fuzz.wad", "MAP01", Game(), *tally);
  }
  listing.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ByteReader wad(veskarfuzz::openBytes(data, size));
  if (!wad) return 0;
  const WadHeader header = readWadHeader(wad);
  {
    DirectoryWalk walk(wad, header);
    listLumpNames(walk, veskarfuzz::nullConsole());
    // Never more entries than the file holds.
    if (uint64_t{walk.index()} * kEntrySize > size) __builtin_trap();
  }
  // The seeds name their level MAP01; the first lump name of a mutated
  // directory is found too when it happens to be MAP01.
  {
    DirectoryWalk walk(wad, header);
    if (findLevelMarker(walk, "MAP01")) {
      if (auto lumps = findLevelLumps(walk, MarkerRule::Named)) {
        scan(wad, MapFormat::Doom, *lumps);
        scan(wad, MapFormat::Hexen, *lumps);
      }
    }
  }
  // The bytes as each kind of title lump, in both forms; every include
  // names the same bytes again, under the name it gives.
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool hexenForm : {false, true}) {
    veskar::TextLog log;
    veskar::IncludeWalker includes(
        [&](std::string_view path) {
          return std::optional<veskar::TextLump>(veskar::TextLump{std::string(path), std::string(path), memoryText(text)});
        },
        log);
    veskar::MapinfoRead mapinfo;
    for (bool zmapinfo : {true, false}) {
      veskar::readMapinfo(veskar::TextLump{"", "LUMP", memoryText(text)}, zmapinfo, hexenForm, includes, log, mapinfo);
    }
    LevelTitles titles(hexenForm);
    titles.useMapinfo(mapinfo);
    for (InfoKind kind : {InfoKind::Umapinfo, InfoKind::Language}) titles.read(kind, {"", "LUMP", memoryText(text)});
    const PatchStrings strings = {{"HUSTR_1", "MAP01: x"}};
    if (titles.titleOf("MAP01", strings).size() > kMaxTitle) __builtin_trap();
  }
  // Every level the all-levels mode would find, the first ones scanned,
  // with the DEHACKED lumps between them, as a run reads them.
  DirectoryWalk walk(wad, header);
  uint32_t levels = 0;
  for (; walk.entry(); walk.next()) {
    if (isNamed(walk.entry(), "DEHACKED")) wad.seek(entryLump(walk.entry()).filePosition);
    auto lumps = findLevelLumps(walk, MarkerRule::Structure);
    if (lumps && levels++ < 4) scan(wad, MapFormat::Doom, *lumps);
  }
  return 0;
}

#include "app/Values.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "actors/ActorValues.h"
#include "actors/ModReaders.h"
#include "mapinfo/Mapinfo.h"
#include "app/Status.h"
#include "io/Ascii.h"
#include "io/Console.h"
#include "report/Report.h"

namespace veskar {

namespace {

int loadTheDefinitions(MapFormat builtin, DefinitionTable& definitions, Outputs& outputs, std::FILE* console) {
  std::optional<FileIdentity> source;
  const DefinitionsLoad load = loadDefinitions(definitions, source, builtin);
  outputs.protect(source, kDefinitionFileName);
  const std::string message = loadMessage(load, builtin);
  consolePrint(console, "%s", message.c_str());
  return load.result == LoadResult::Loaded ? kStatusDone : kStatusFailed;
}

// Feeds `size` bytes from the reader's position to the patch reader, as far
// as the file goes.
void feedPatch(ByteReader& in, uint64_t size, PatchReader& patch) {
  // Pieces of 64 KiB: a buffer the allocator keeps, with no pages to map.
  std::vector<unsigned char> block(static_cast<std::size_t>(std::min<uint64_t>(size, 1 << 16)));
  while (size > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(size, block.size()));
    const std::size_t got = in.readSome(block.data(), want);
    patch.feed(std::string_view(reinterpret_cast<const char*>(block.data()), got));
    size -= got;
    if (got < want) break;
  }
  patch.finish();
}

// The text lumps beside the levels, gathered while the side lumps are read
// and read once they all are.
struct TextLumps {
  std::vector<TextLump> zscript, decorate, titles;    // titles: UMAPINFO and LANGUAGE, with their kinds
  std::vector<InfoKind> titleKinds;
  std::vector<std::pair<TextLump, bool>> mapinfo;  // each with whether it is a ZMAPINFO
};

void gatherTextLump(InfoKind kind, const TextLump& lump, TextLumps& lumps) {
  switch (kind) {
    case InfoKind::Zscript: lumps.zscript.push_back(lump); break;
    case InfoKind::Decorate: lumps.decorate.push_back(lump); break;
    case InfoKind::Zmapinfo:
    case InfoKind::Mapinfo: lumps.mapinfo.emplace_back(lump, kind == InfoKind::Zmapinfo); break;
    case InfoKind::Umapinfo:
    case InfoKind::Language:
      lumps.titles.push_back(lump);
      lumps.titleKinds.push_back(kind);
      break;
  }
}

// The mod's texts, each read once: its actors (ZScript, then DECORATE),
// then the MAPINFO lumps, whose titles and DoomEdNums both come from that
// one reading, then in an all-levels run the other lumps of the titles.
// When the input defines actors (a DECORATE or ZSCRIPT lump, a DoomEdNums
// block), the types they place are valued by their classes, and the console
// says so.
// With /DROPS, what the monsters drop counts too (`drops`: what the patches
// make them drop); false when the input defines no actor, whose drops are
// then still to add.
bool readTextLumps(const RunOptions& options, Input& input, const TextLumps& lumps, const DefinitionTable& asLoaded,
                   const DroppedByType* drops, std::FILE* console, RunValues& values) {
  if (lumps.zscript.empty() && lumps.decorate.empty() && lumps.mapinfo.empty() && lumps.titles.empty()) return false;
  TextLog log;
  IncludeWalker includes([&input](std::string_view path) { return input.openIncluded(path); }, log);
  ModBuilder mod(options.format, log);
  for (const TextLump& lump : lumps.zscript) readZscript(lump, mod, includes);
  for (const TextLump& lump : lumps.decorate) readDecorate(lump, mod, includes);
  MapinfoRead mapinfo;
  for (const auto& [lump, zmapinfo] : lumps.mapinfo) {
    readMapinfo(lump, zmapinfo, options.format == MapFormat::Hexen, includes, log, mapinfo);
  }
  if (options.mode == RunMode::AllLevels) {
    values.titles.useMapinfo(mapinfo);
    for (std::size_t i = 0; i < lumps.titles.size(); ++i) values.titles.read(lumps.titleKinds[i], lumps.titles[i]);
  }
  if (lumps.zscript.empty() && lumps.decorate.empty() && !mapinfo.inUse().anyDoomEdNums) return false;
  const ActorsApplied applied =
      applyActors(mod.finish(mapinfo.inUse()), options.format, asLoaded, values.definitions, drops);
  for (const TextMessage& message : applied.messages) consoleLine(console, messageLine(message));
  consolePrint(console, "Actors: %d classes defined, %d thing types valued\n", applied.classesDefined,
               applied.typesValued);
  if (std::find(applied.friendlyTypes.begin(), applied.friendlyTypes.end(), true) != applied.friendlyTypes.end()) {
    values.friendlyTypes = applied.friendlyTypes;
  }
  return true;
}

// The input's patches (veskar) read into the thing table, and the
// definitions revalued from it; the lumps of a mod's actors gathered; in an
// all-levels run also the lumps that title the levels.
int readSideLumps(const RunOptions& options, Input& input, Outputs& outputs, std::FILE* console, RunValues& values,
                  TextLumps& textLumps, DroppedByType& drops) {
  std::optional<ThingTable> table;  // made only when there is a patch
  SideLumps visit;
  if (options.format == MapFormat::Doom) {
    visit.patch = [&](ByteReader& in, uint64_t size) {
      if (!table) table = ThingTable::standard();
      PatchReader patch(*table, &values.patchStrings);
      feedPatch(in, size, patch);
    };
  }
  values.titles = LevelTitles(options.format == MapFormat::Hexen);
  visit.info = [&](InfoKind kind, const TextLump& lump) { gatherTextLump(kind, lump, textLumps); };
  const PatchesRead read = input.readSideLumps(visit);
  outputs.protect(read.fileIdentity, read.filePath);
  if (!read.error.empty()) {
    consoleText(console, read.error);
    return kStatusFailed;
  }
  if (!table) return kStatusDone;
  if (options.game.drops) drops = patchDrops(*table);
  if (const int revalued = revalueDefinitions(*table, values.definitions)) {
    if (!read.filePath.empty()) {
      consolePrint(console, "DEHACKED file %s: %d thing types revalued\n", read.filePath.c_str(), revalued);
    } else {
      consolePrint(console, "DEHACKED: %d thing types revalued\n", revalued);
    }
  }
  return kStatusDone;
}

}  // namespace

ValuesLoad loadValues(const RunOptions& options, Input& input, Outputs& outputs, std::FILE* console) {
  auto values = std::make_unique<RunValues>();
  if (int status = loadTheDefinitions(options.format, values->definitions, outputs, console)) return {status, nullptr};
  const DefinitionTable asLoaded = values->definitions;
  TextLumps textLumps;
  DroppedByType drops;
  if (int status = readSideLumps(options, input, outputs, console, *values, textLumps, drops)) return {status, nullptr};
  const DroppedByType* dropsCounted = options.game.drops ? &drops : nullptr;
  if (!readTextLumps(options, input, textLumps, asLoaded, dropsCounted, console, *values) && dropsCounted) {
    applyDrops(options.format, asLoaded, values->definitions, drops);
  }
  values->monsterTypes = monsterTypes(values->definitions);
  values->knownTypes = knownTypes(values->definitions);
  return {kStatusDone, std::move(values)};
}

}  // namespace veskar

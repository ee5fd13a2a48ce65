#include "app/Values.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "actors/ActorReader.h"
#include "actors/ActorValues.h"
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

// The lumps of a mod's actors, gathered while the side lumps are read and
// read once they all are: ZScript first, then DECORATE, then MAPINFO.
struct ActorLumps {
  std::vector<TextLump> zscript, decorate;
  std::vector<std::pair<TextLump, bool>> mapinfo;  // each with whether it is a ZMAPINFO
};

void gatherActorLumps(InfoKind kind, const TextLump& lump, ActorLumps& lumps) {
  if (kind == InfoKind::Zscript) lumps.zscript.push_back(sameLump(lump));
  if (kind == InfoKind::Decorate) lumps.decorate.push_back(sameLump(lump));
  if (kind == InfoKind::Zmapinfo || kind == InfoKind::Mapinfo) {
    lumps.mapinfo.emplace_back(sameLump(lump), kind == InfoKind::Zmapinfo);
  }
}

// When the input defines actors (a DECORATE or ZSCRIPT lump, a DoomEdNums
// block), the types they place are valued by their classes, and the console
// says so.
void applyModActors(const RunOptions& options, Input& input, ActorLumps& lumps, const DefinitionTable& asLoaded,
                    std::FILE* console, RunValues& values) {
  ActorReader reader([&input](std::string_view path) { return input.openIncluded(path); }, options.format);
  for (TextLump& lump : lumps.zscript) reader.readZscript(lump);
  for (TextLump& lump : lumps.decorate) reader.readDecorate(lump);
  for (auto& [lump, zmapinfo] : lumps.mapinfo) reader.readMapinfo(lump, zmapinfo);
  const ModDefinitions mod = reader.finish();
  if (lumps.zscript.empty() && lumps.decorate.empty() && !mod.anyDoomEdNums) return;
  const ActorsApplied applied = applyActors(mod, options.format, asLoaded, values.definitions);
  for (const ActorMessage& message : applied.messages) {
    consolePrint(console, "%s line %u: %s\n", message.place.lump.c_str(), static_cast<unsigned>(message.place.line),
                 message.reason.c_str());
  }
  consolePrint(console, "Actors: %d classes defined, %d thing types valued\n", applied.classesDefined,
               applied.typesValued);
  if (std::find(applied.friendlyTypes.begin(), applied.friendlyTypes.end(), true) != applied.friendlyTypes.end()) {
    values.friendlyTypes = applied.friendlyTypes;
  }
}

// The input's patches (veskar) read into the thing table, and the
// definitions revalued from it; the lumps of a mod's actors gathered; in an
// all-levels run also the lumps that title the levels.
int readSideLumps(const RunOptions& options, Input& input, Outputs& outputs, std::FILE* console, RunValues& values,
                  ActorLumps& actorLumps) {
  std::optional<ThingTable> table;  // made only when there is a patch
  SideLumps visit;
  if (options.format == MapFormat::Doom) {
    visit.patch = [&](ByteReader& in, uint64_t size) {
      if (!table) table = ThingTable::standard();
      PatchReader patch(*table, &values.patchStrings);
      feedPatch(in, size, patch);
    };
  }
  const bool titled = options.mode == RunMode::AllLevels;
  if (titled) {
    values.titles = LevelTitles(options.format == MapFormat::Hexen,
                                [&input](std::string_view path) { return input.openIncluded(path); });
  }
  visit.info = [&](InfoKind kind, TextLump& lump) {
    gatherActorLumps(kind, lump, actorLumps);
    if (titled) values.titles.read(kind, lump);
  };
  const PatchesRead read = input.readSideLumps(visit);
  values.titles.forgetIncludes();  // the input is no longer read for them
  outputs.protect(read.fileIdentity, read.filePath);
  if (!read.error.empty()) {
    consoleText(console, read.error);
    return kStatusFailed;
  }
  if (!table) return kStatusDone;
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
  ActorLumps actorLumps;
  if (int status = readSideLumps(options, input, outputs, console, *values, actorLumps)) return {status, nullptr};
  if (!actorLumps.zscript.empty() || !actorLumps.decorate.empty() || !actorLumps.mapinfo.empty()) {
    applyModActors(options, input, actorLumps, asLoaded, console, *values);
  }
  values->monsterTypes = monsterTypes(values->definitions);
  return {kStatusDone, std::move(values)};
}

}  // namespace veskar

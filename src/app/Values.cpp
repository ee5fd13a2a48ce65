#include "app/Values.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/Status.h"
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

// The input's patches (veskar only) read into the thing table, and the
// definitions revalued from it; in an all-levels run also the lumps that
// title the levels.
int readSideLumps(const RunOptions& options, Input& input, Outputs& outputs, std::FILE* console, RunValues& values) {
  std::optional<ThingTable> table;  // made only when there is a patch
  SideLumps visit;
  if (options.format == MapFormat::Doom) {
    visit.patch = [&](ByteReader& in, uint64_t size) {
      if (!table) table = ThingTable::standard();
      PatchReader patch(*table, &values.patchStrings);
      feedPatch(in, size, patch);
    };
  }
  if (options.mode == RunMode::AllLevels) {
    values.titles = LevelTitles(options.format == MapFormat::Hexen,
                                [&input](std::string_view path) { return input.openIncluded(path); });
    visit.info = [&](InfoKind kind, TextLump& lump) { values.titles.read(kind, lump); };
  }
  if (!visit.patch && !visit.info) return kStatusDone;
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
  if (int status = readSideLumps(options, input, outputs, console, *values)) return {status, nullptr};
  values->monsterTypes = monsterTypes(values->definitions);
  return {kStatusDone, std::move(values)};
}

}  // namespace veskar

#include "app/Driver.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cinttypes>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/GameOptions.h"
#include "app/Help.h"
#include "app/OutputNames.h"
#include "app/RunContext.h"
#include "app/Status.h"
#include "dehacked/Patch.h"
#include "io/Ascii.h"
#include "io/Banner.h"
#include "io/Console.h"
#include "io/Memory.h"
#include "report/AllLevels.h"
#include "report/Page.h"
#include "udmf/ThingReader.h"

namespace veskar {

namespace {

bool isMode(const std::string& levelArgument, char letter) {
  return levelArgument.size() >= 2 && levelArgument[0] == '/' && levelArgument[1] == letter;
}

int writeFailed(RunContext& run, const std::string& fileName) {
  consolePrint(run.console, "Output File Write Error: %s\n\n", fileName.c_str());
  return kStatusWriteFailed;
}

// The names a level goes by: the level argument (whole, as the summary line
// shows it), the same with the game as the headings show it, the level's
// name (its stored name, or a PK3's maps/ level's whole name, for messages),
// and its two file names.
struct LevelNames {
  std::string argument;
  std::string heading;
  std::string stored;
  std::string reportFile;
  std::string summaryFile;
};

LevelNames levelNames(std::string argument, std::string stored, const Game& game) {
  LevelNames names{std::move(argument), "", std::move(stored), "", ""};
  names.heading = names.argument + game.heading();
  names.reportFile = outputFileName(names.stored, ".txt");
  names.summaryFile = outputFileName(names.stored, ".sum");
  return names;
}

// The level being analysed: its names, the WAD that holds it and its lumps.
struct Level {
  LevelNames names;
  Wad& wad;
  LevelLumps lumps;
  std::deque<KeptThing> keptThings;  // a UDMF level's things, read with its check
  NamespaceGame namespaceGame = NamespaceGame::Any;
};

// A UDMF level's TEXTMAP is read once, whole, before any output file is
// touched; its things are kept for the listing.
int readLevelText(RunContext& run, Level& level) {
  level.wad.reader.seek(level.lumps.things.filePosition);
  TextmapThings read = readTextmap(level.wad.reader, level.lumps.things.size);
  if (read.error) {
    consolePrint(run.console, "TEXTMAP error in %s at line %" PRIu32 ": %s\n\n", level.names.stored.c_str(),
                 read.error->line, read.error->reason);
    return kStatusFailed;
  }
  level.keptThings = std::move(read.things);
  level.namespaceGame = read.game;
  return kStatusDone;
}

// A level of the other program's game, told by its format or by its
// TEXTMAP's namespace.
int refuseOtherGame(RunContext& run, const Level& level, bool hexen, bool doom) {
  if (run.format == MapFormat::Doom && hexen) {
    consolePrint(run.console, "%s is in the Hexen map format: use VESKARHX\n\n", level.names.stored.c_str());
    return kStatusFailed;
  }
  if (run.format == MapFormat::Hexen && doom) {
    consolePrint(run.console, "%s is in the Doom map format: use VESKAR\n\n", level.names.stored.c_str());
    return kStatusFailed;
  }
  return kStatusDone;
}

// The lump of the level's things, found: a level in a format this program
// does not read, or with a TEXTMAP error, is a level error.
int checkLevel(RunContext& run, Level& level) {
  if (level.lumps.format == LevelFormat::Udmf) {
    consoleLine(run.console, "TEXTMAP Entry Found");
    if (int status = readLevelText(run, level)) return status;
    return refuseOtherGame(run, level, level.namespaceGame == NamespaceGame::Hexen,
                           level.namespaceGame == NamespaceGame::Doom);
  }
  consoleLine(run.console, "THINGS Entry Found");
  return refuseOtherGame(run, level, level.lumps.format == LevelFormat::Hexen,
                         level.lumps.format == LevelFormat::Doom);
}

// The listing of one level, written out when its scan ends. A one-level
// run closes the listing right after it; an all-levels run keeps it for the
// next level.
int scanLevel(RunContext& run, Level& level) {
  if (int status = run.outputs.openListing(run.console)) return status;
  DosWriter& listing = run.outputs.listing;
  const LevelNames& names = level.names;
  bool written;
  if (level.lumps.format == LevelFormat::Udmf) {
    KeptThingSource things(level.keptThings);
    written = scanThings(things, listing, run.input.path, names.heading, run.game, run.tally);
    level.keptThings.clear();
  } else {
    level.wad.reader.seek(level.lumps.things.filePosition);
    RecordSource things(level.wad.reader, run.format, level.lumps.things);
    written = scanThings(things, listing, run.input.path, names.heading, run.game, run.tally);
  }
  if (run.allLevels) {
    if (!listing.flush()) written = false;
  } else if (!run.outputs.closeListing()) {
    written = false;
  }
  return written ? kStatusDone : writeFailed(run, kListingFileName);
}

int writeReports(RunContext& run, const Level& level, SkillTotals& totals) {
  const LevelNames& names = level.names;
  totals = computeSkillTotals(run.definitions, run.tally);
  const bool written =
      writeLevelReport(run.outputs.report, run.input.path, names.heading, run.definitions, run.tally, totals);
  run.outputs.reportClosed();
  if (!written) return writeFailed(run, names.reportFile);
  consolePrint(run.console, "Writing data to %s\n", names.summaryFile.c_str());
  DosWriter& summary = run.outputs.summary;
  if (int status = run.outputs.open(run.console, summary, names.summaryFile, "Summary File Open Error: %s\n\n")) {
    return status;
  }
  writeLevelSummary(summary, names.argument, totals);
  return summary.close() ? kStatusDone : writeFailed(run, names.summaryFile);
}

// From the report file on: the files of the level whose lumps are found.
int writeLevelFiles(RunContext& run, Level& level, SkillTotals& totals) {
  consolePrint(run.console, "Writing data to %s\n", level.names.reportFile.c_str());
  if (int status = run.outputs.openReport(run.console, level.names.reportFile)) return status;
  if (int status = scanLevel(run, level)) return status;
  return writeReports(run, level, totals);
}

int loadTheDefinitions(RunContext& run) {
  const MapFormat builtin = run.format;
  std::optional<FileIdentity> source;
  const DefinitionsLoad load = loadDefinitions(run.definitions, source, builtin);
  run.outputs.protect(source, kDefinitionFileName);
  const std::string message = loadMessage(load, builtin);
  consolePrint(run.console, "%s", message.c_str());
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

// The input's patches (`veskar` only) read into the thing table, and the
// definitions revalued from it; in an all-levels run also the lumps that
// title the levels.
int readPatches(RunContext& run) {
  std::optional<ThingTable> table;  // made only when there is a patch
  SideLumps visit;
  if (run.format == MapFormat::Doom) {
    visit.patch = [&](ByteReader& in, uint64_t size) {
      if (!table) table = ThingTable::standard();
      PatchReader patch(*table, &run.patchStrings);
      feedPatch(in, size, patch);
    };
  }
  if (run.allLevels) {
    visit.info = [&](InfoKind kind, TextLump& lump) { run.titles.read(kind, lump); };
  }
  if (!visit.patch && !visit.info) return kStatusDone;
  const PatchesRead read = readSideLumps(run.input, visit);
  run.outputs.protect(read.fileIdentity, read.filePath);
  if (!read.error.empty()) {
    consoleText(run.console, read.error);
    return kStatusFailed;
  }
  if (!table) return kStatusDone;
  if (const int revalued = revalueDefinitions(*table, run.definitions)) {
    if (!read.filePath.empty()) {
      consolePrint(run.console, "DEHACKED file %s: %d thing types revalued\n", read.filePath.c_str(), revalued);
    } else {
      consolePrint(run.console, "DEHACKED: %d thing types revalued\n", revalued);
    }
  }
  return kStatusDone;
}

// The definitions, and the patches that revalue them.
int loadValues(RunContext& run) {
  if (int status = loadTheDefinitions(run)) return status;
  if (int status = readPatches(run)) return status;
  run.monsterTypes = monsterTypes(run.definitions);
  return kStatusDone;
}

int analyseLevel(RunContext& run, const std::string& levelArgument) {
  FoundLevel found = findLevel(run.input, levelArgument);
  if (!found.error.empty()) {
    consoleText(run.console, found.error);
    return kStatusFailed;
  }
  if (!found.wad) {
    consolePrint(run.console, "Entry %s not found\n\n", levelArgument.substr(0, kLumpNameChars).c_str());
    return kStatusFailed;
  }
  LevelNames names = levelNames(levelArgument, found.name, run.game);
  if (!found.entryName.empty()) consoleText(run.console, "Reading " + found.entryName + "\n\n");
  consoleLine(run.console, "Level Address Found");
  if (!found.lumps) {
    consolePrint(run.console, "THINGS entry not found in %s\n\n", names.stored.c_str());
    return kStatusFailed;
  }
  Level level{std::move(names), *found.wad, *found.lumps, {}, NamespaceGame::Any};
  if (int status = checkLevel(run, level)) return status;
  if (int status = loadValues(run)) return status;
  SkillTotals totals;
  return writeLevelFiles(run, level, totals);
}

// The level's row of the WAD-wide files.
LevelRow levelRow(const RunContext& run, const Level& level, const SkillTotals& totals) {
  LevelRow row;
  row.setName(level.names.stored);
  row.format = level.lumps.format == LevelFormat::Udmf ? "udmf" : run.format == MapFormat::Doom ? "doom" : "hexen";
  row.game = run.game.csvName();
  row.setTitle(run.titles.titleOf(level.names.stored, run.patchStrings));
  for (int i = 0; i < run.tally.count(); ++i) {
    const TallyEntry& entry = run.tally.entry(i);
    const bool monster = run.monsterTypes[static_cast<uint16_t>(entry.type)];
    for (int group = 0; group < kSkillGroups; ++group) {
      row.things[group] += entry.counts[group];
      if (monster) row.monsters[group] += entry.counts[group];
    }
  }
  row.totals = totals;
  return row;
}

int writeWadWideFile(RunContext& run, const char* fileName, void (*write)(DosWriter&, const RunContext&)) {
  consolePrint(run.console, "Writing data to %s\n", fileName);
  DosWriter& out = run.outputs.summary;
  if (int status = run.outputs.open(run.console, out, fileName, "Output File Open Error: %s\n\n")) return status;
  write(out, run);
  return out.close() ? kStatusDone : writeFailed(run, fileName);
}

void writeSummaries(DosWriter& out, const RunContext& run) { writeAllLevelsSummary(out, run.levelRows); }
void writeCsv(DosWriter& out, const RunContext& run) { writeAllLevelsCsv(out, run.levelRows); }
void writePage(DosWriter& out, const RunContext& run) {
  // Freedoom: Phase 2 measures Doom-format games; no free WAD measures Hexen's.
  static const std::optional<References> references = shippedReferences();
  const bool drawn = run.format == MapFormat::Doom && references;
  writeAllLevelsPage(out, run.input.path, run.game, run.levelRows, drawn ? &*references : nullptr);
}

// What the all-levels run has seen so far.
struct AllLevels {
  bool anyLevel = false;
  bool anySkipped = false;
};

// One level of an all-levels run, as a one-level run would analyse it from
// its lump lookup on; a level error skips it. A status other than 0 ends the
// run.
int analyseFoundLevel(RunContext& run, AllLevels& seen, const LevelInInput& found) {
  if (found.unreadableWad) {
    consoleText(run.console, found.error);
    seen.anySkipped = true;
    return kStatusDone;
  }
  if (!seen.anyLevel) {
    seen.anyLevel = true;
    if (int status = loadValues(run)) return status;
  }
  const std::string name(found.name);
  consolePrint(run.console, "Level %s\n", name.c_str());
  LevelNames names = levelNames(name, name, run.game);
  if (equalsUpperCased(names.reportFile, "THINGDAT.TXT")) {
    consolePrint(run.console, "Level %s skipped: its report would overwrite thingdat.txt\n\n", name.c_str());
    seen.anySkipped = true;
    return kStatusDone;
  }
  if (!found.entryName.empty()) consoleText(run.console, "Reading " + std::string(found.entryName) + "\n");
  if (!found.error.empty() || !found.lumps) {
    if (!found.error.empty()) {
      consoleText(run.console, found.error);
    } else {
      consolePrint(run.console, "THINGS entry not found in %s\n\n", name.c_str());
    }
    seen.anySkipped = true;
    return kStatusDone;
  }
  Level level{std::move(names), *found.wad, *found.lumps, {}, NamespaceGame::Any};
  if (checkLevel(run, level)) {
    seen.anySkipped = true;
    return kStatusDone;
  }
  SkillTotals totals;
  if (int status = writeLevelFiles(run, level, totals)) return status;
  run.levelRows.add(levelRow(run, level, totals));
  return kStatusDone;
}

// Every level of the input in order, then the WAD-wide files.
int analyseAllLevels(RunContext& run) {
  AllLevels seen;
  if (int status = forEachLevel(run.input, [&](const LevelInInput& found) {
        return analyseFoundLevel(run, seen, found);
      })) {
    return status;
  }
  if (!seen.anyLevel) {
    consolePrint(run.console, "No levels found in %s\n\n", run.input.path.c_str());
    return kStatusFailed;
  }
  if (run.outputs.listingOpen() && !run.outputs.closeListing()) return writeFailed(run, kListingFileName);
  if (!run.levelRows.empty()) {
    if (int status = writeWadWideFile(run, "all-levels.sum", writeSummaries)) return status;
    if (int status = writeWadWideFile(run, "all-levels.csv", writeCsv)) return status;
    if (int status = writeWadWideFile(run, "all-levels.html", writePage)) return status;
  }
  return seen.anySkipped ? kStatusFailed : kStatusDone;
}

int openTheInput(RunContext& run, const std::string& path) {
  if (!openInput(run.input, path)) {
    consolePrint(run.console, "Input File Open Error: %s\n\n", path.c_str());
    return kStatusFailed;
  }
  run.outputs.protect(run.input.identity, path);
  consolePrint(run.console, "Opened file: %s\n\n", path.c_str());
  const std::string refusal = readInput(run.input);
  if (refusal.empty()) return kStatusDone;
  consoleText(run.console, refusal);
  return kStatusFailed;
}

int runSteps(MapFormat format, int argc, const char* const* argv, std::FILE* console) {
  consoleLine(console, kBanner);
  if (argc == 2) {
    if (auto status = answerQuestion(format, argv[1], console)) return *status;
  }
  const std::string levelArgument = argc >= 3 ? upperCased(argv[2]) : "";
  // The listing takes no game option.
  if (argc < 3 || (argc != 3 && isMode(levelArgument, 'L'))) {
    writeUsage(console);
    return kStatusFailed;
  }
  const GameOptions options = readGameOptions(format, argc - 3, argv + 3);
  if (options.refused) {
    consolePrint(console, "Unknown game option %s\n\n", options.refused);
    writeUsage(console);
    return kStatusFailed;
  }
  auto run = std::make_unique<RunContext>();
  run->format = format;
  run->console = console;
  run->game = options.game;
  if (int status = openTheInput(*run, argv[1])) return status;
  if (isMode(levelArgument, 'L')) {
    listInput(run->input, console);
    return kStatusDone;
  }
  if (isMode(levelArgument, 'A')) {
    run->allLevels = true;
    Input& input = run->input;
    run->titles = LevelTitles(format == MapFormat::Hexen,
                              [&input](std::string_view path) { return openIncluded(input, path); });
    return analyseAllLevels(*run);
  }
  return analyseLevel(*run, levelArgument);
}

}  // namespace

#ifdef _WIN32
int runVeskarWide(MapFormat format, int argc, wchar_t** argv, std::FILE* console) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8.data(), n, nullptr, nullptr);
    arguments.push_back(std::move(utf8));
  }
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  return runVeskar(format, argc, pointers.data(), console);
}
#endif

int runVeskar(MapFormat format, int argc, const char* const* argv, std::FILE* console) {
  int status;
  if (!keepMemoryReserve()) {
    // Not even that much memory: nothing could be thrown.
    consoleLine(console, kBanner);
    consolePrint(console, "Out of memory\n\n");
    status = kStatusFailed;
  } else {
    try {
      status = runSteps(format, argc, argv, console);
    } catch (const std::bad_alloc&) {
      consolePrint(console, "Out of memory\n\n");
      status = kStatusFailed;
    }
  }
  // A console that could not take every message: the run cannot be trusted.
  return consoleFinished(console) ? status : kStatusWriteFailed;
}

}  // namespace veskar

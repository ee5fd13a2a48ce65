#include "app/LevelRun.h"

#include <cinttypes>

#include "app/OutputNames.h"
#include "app/Status.h"
#include "io/Console.h"

namespace veskar {

LevelNames levelNames(std::string argument, std::string stored, const Game& game) {
  LevelNames names{std::move(argument), "", std::move(stored), "", ""};
  names.heading = names.argument + game.heading();
  names.reportFile = outputFileName(names.stored, ".txt");
  names.summaryFile = outputFileName(names.stored, ".sum");
  return names;
}

int writeFailed(std::FILE* console, const std::string& fileName) {
  consolePrint(console, "Output File Write Error: %s\n\n", fileName.c_str());
  return kStatusWriteFailed;
}

namespace {

// A level of the other program's game, told by its format or by its
// TEXTMAP's namespace.
int refuseOtherGame(const RunSetup& run, const LevelNames& names, bool hexen, bool doom) {
  if (run.options.format == MapFormat::Doom && hexen) {
    consolePrint(run.console, "%s is in the Hexen map format: use VESKARHX\n\n", names.stored.c_str());
    return kStatusFailed;
  }
  if (run.options.format == MapFormat::Hexen && doom) {
    consolePrint(run.console, "%s is in the Doom map format: use VESKAR\n\n", names.stored.c_str());
    return kStatusFailed;
  }
  return kStatusDone;
}

// A UDMF level's TEXTMAP is read once, whole, before any output file is
// touched; its things are kept for the listing.
int readLevelText(const RunSetup& run, CheckedLevel& level) {
  level.wad->reader.seek(level.lumps.things.filePosition);
  TextmapThings read = readTextmap(level.wad->reader, level.lumps.things.size);
  if (read.error) {
    consolePrint(run.console, "TEXTMAP error in %s at line %" PRIu32 ": %s\n\n", level.names.stored.c_str(),
                 read.error->line, read.error->reason);
    return kStatusFailed;
  }
  level.keptThings = std::move(read.things);
  return refuseOtherGame(run, level.names, read.game == NamespaceGame::Hexen, read.game == NamespaceGame::Doom);
}

// The listing of one level, written out when its scan ends. A one-level
// run closes the listing right after it; an all-levels run keeps it for the
// next level.
int scanLevel(const RunSetup& run, const RunValues& values, CheckedLevel& level, TypeTally& tally) {
  Outputs& outputs = run.outputs;
  if (int status = outputs.openListing(run.console)) return status;
  DosWriter& listing = outputs.listing;
  const std::string& path = run.input.path();
  const Game& game = run.options.game;
  const std::vector<bool>* friendly = values.friendlyTypes.empty() ? nullptr : &values.friendlyTypes;
  bool written;
  if (level.lumps.format == LevelFormat::Udmf) {
    KeptThingSource things(level.keptThings);
    written = scanThings(things, listing, path, level.names.heading, game, tally, friendly);
    level.keptThings.clear();
  } else {
    level.wad->reader.seek(level.lumps.things.filePosition);
    RecordSource things(level.wad->reader, run.options.format, level.lumps.things);
    written = scanThings(things, listing, path, level.names.heading, game, tally, friendly);
  }
  if (run.options.mode == RunMode::AllLevels) {
    if (!listing.flush()) written = false;
  } else if (!outputs.closeListing()) {
    written = false;
  }
  return written ? kStatusDone : writeFailed(run.console, kListingFileName);
}

int writeReports(const RunSetup& run, const RunValues& values, const LevelNames& names, LevelResult& result) {
  Outputs& outputs = run.outputs;
  result.totals = computeSkillTotals(values.definitions, result.tally);
  const bool written = writeLevelReport(outputs.report, run.input.path(), names.heading, values.definitions,
                                        result.tally, result.totals);
  outputs.reportClosed();
  if (!written) return writeFailed(run.console, names.reportFile);
  consolePrint(run.console, "Writing data to %s\n", names.summaryFile.c_str());
  DosWriter& summary = outputs.summary;
  if (int status = outputs.open(run.console, summary, names.summaryFile, "Summary File Open Error: %s\n\n")) {
    return status;
  }
  writeLevelSummary(summary, names.argument, result.totals);
  return summary.close() ? kStatusDone : writeFailed(run.console, names.summaryFile);
}

}  // namespace

CheckedLevel checkLevel(const RunSetup& run, LevelNames names, Wad& wad, const LevelLumps& lumps) {
  CheckedLevel level{kStatusDone, std::move(names), &wad, lumps, {}};
  if (lumps.format == LevelFormat::Udmf) {
    consoleLine(run.console, "TEXTMAP Entry Found");
    level.status = readLevelText(run, level);
    return level;
  }
  consoleLine(run.console, "THINGS Entry Found");
  level.status = refuseOtherGame(run, level.names, lumps.format == LevelFormat::Hexen, lumps.format == LevelFormat::Doom);
  return level;
}

LevelRow levelRow(const RunOptions& options, const RunValues& values, const CheckedLevel& level,
                  const LevelResult& result) {
  LevelRow row;
  row.setName(level.names.stored);
  row.format = level.lumps.format == LevelFormat::Udmf ? "udmf" : options.format == MapFormat::Doom ? "doom" : "hexen";
  row.game = options.game.csvName();
  row.setTitle(values.titles.titleOf(level.names.stored, values.patchStrings));
  for (int i = 0; i < result.tally.count(); ++i) {
    const TallyEntry& entry = result.tally.entry(i);
    const bool monster = values.monsterTypes[static_cast<uint16_t>(entry.type)];
    for (int group = 0; group < kSkillGroups; ++group) {
      row.things[group] += entry.counts[group];
      if (monster) row.monsters[group] += entry.counts[group];
    }
  }
  row.totals = result.totals;
  return row;
}

LevelResult analyseLevel(const RunSetup& run, const RunValues& values, CheckedLevel& level) {
  LevelResult result;
  consolePrint(run.console, "Writing data to %s\n", level.names.reportFile.c_str());
  result.status = run.outputs.openReport(run.console, level.names.reportFile);
  if (result.status == kStatusDone) result.status = scanLevel(run, values, level, result.tally);
  if (result.status == kStatusDone) result.status = writeReports(run, values, level.names, result);
  return result;
}

}  // namespace veskar

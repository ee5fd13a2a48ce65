#include "app/LevelRun.h"

#include <cinttypes>

#include "app/OutputNames.h"
#include "app/Status.h"
#include "defs/BuiltinDefinitions.h"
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

// A level of the other program's game, told by its binary format (a
// Doom-format level given to veskarhx: no Hexen game plays one) or by its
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

// The records of a binary level, in its own format: veskar reads a Doom
// game's levels in either.
MapFormat recordFormat(const CheckedLevel& level) {
  return level.lumps.format == LevelFormat::Hexen ? MapFormat::Hexen : MapFormat::Doom;
}

const std::vector<bool>* friendlyTypesOf(const RunValues& values) {
  return values.friendlyTypes.empty() ? nullptr : &values.friendlyTypes;
}

// Whether the level may be of the other program's game: in veskar one in
// the Hexen map format or in UDMF; in veskarhx any.
bool mayBeOtherGame(const RunSetup& run, const CheckedLevel& level) {
  return run.options.format == MapFormat::Hexen || level.lumps.format != LevelFormat::Doom;
}

const std::vector<bool>& otherProgramsTypes(const RunSetup& run) {
  return typesKnownByBuiltin(run.options.format == MapFormat::Doom ? MapFormat::Hexen : MapFormat::Doom);
}

// The level's things that the game counts and those of unknown types, from
// its tally.
UnknownCount countedInTally(const RunSetup& run, const RunValues& values, const TypeTally& tally) {
  const std::vector<bool>& otherKnown = otherProgramsTypes(run);
  UnknownCount count;
  for (int i = 0; i < tally.count(); ++i) {
    const TallyEntry& entry = tally.entry(i);
    const auto type = static_cast<uint16_t>(entry.type);
    count.tallied += entry.things();
    if (values.knownTypes[type]) continue;
    count.unknown += entry.things();
    if (otherKnown[type]) count.otherKnown += entry.things();
  }
  return count;
}

// The same counted in a pass of their own, when the run must speak before
// the level is listed.
UnknownCount countedInAPass(const RunSetup& run, const RunValues& values, CheckedLevel& level) {
  const Game& game = run.options.game;
  if (level.lumps.format == LevelFormat::Udmf) {
    KeptThingSource things(level.keptThings);
    return countUnknowns(things, game, values.knownTypes, otherProgramsTypes(run), friendlyTypesOf(values));
  }
  level.wad->reader.seek(level.lumps.things.filePosition);
  RecordSource things(level.wad->reader, recordFormat(level), level.lumps.things);
  return countUnknowns(things, game, values.knownTypes, otherProgramsTypes(run), friendlyTypesOf(values));
}

// When most of the things the game counts are of types that this
// program's definitions do not know and the other's built-in table mostly
// does: the console says so.
void sayWhenTheGameLooksWrong(const RunSetup& run, const CheckedLevel& level, const UnknownCount& count) {
  if (count.unknown < 10 || count.unknown * 2 < count.tallied || count.otherKnown * 2 < count.unknown) return;
  const bool doom = run.options.format == MapFormat::Doom;
  consolePrint(run.console,
               "%" PRId64 " of the %" PRId64 " things of %s are of unknown types: a level of %s game is counted by %s\n",
               count.unknown, count.tallied, level.names.stored.c_str(), doom ? "Hexen's" : "Doom's",
               doom ? "VESKARHX" : "VESKAR");
}

// The level's listing: its things listed and tallied, the listing written
// out when its scan ends. A one-level run closes the listing right after
// it; an all-levels run keeps it for the next level. False on a failed write.
bool listLevel(const RunSetup& run, const RunValues& values, CheckedLevel& level, TypeTally& tally) {
  DosWriter& listing = run.outputs.listing;
  const std::string& path = run.input.path();
  const Game& game = run.options.game;
  bool written;
  if (level.lumps.format == LevelFormat::Udmf) {
    KeptThingSource things(level.keptThings);
    written = scanThings(things, listing, path, level.names.heading, game, tally, friendlyTypesOf(values));
    level.keptThings.clear();
  } else {
    level.wad->reader.seek(level.lumps.things.filePosition);
    RecordSource things(level.wad->reader, recordFormat(level), level.lumps.things);
    written = scanThings(things, listing, path, level.names.heading, game, tally, friendlyTypesOf(values));
  }
  if (run.options.mode == RunMode::AllLevels) return listing.flush() && written;
  return run.outputs.closeListing() && written;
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
  level.status = refuseOtherGame(run, level.names, false, lumps.format == LevelFormat::Doom);
  return level;
}

LevelRow levelRow(const RunOptions& options, const RunValues& values, const CheckedLevel& level,
                  const LevelResult& result) {
  LevelRow row;
  row.setName(level.names.stored);
  row.format = level.lumps.format == LevelFormat::Udmf ? "udmf" : level.lumps.format == LevelFormat::Hexen ? "hexen" : "doom";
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

// The level's report is announced ("Writing data to"), opened, and its
// listing written. Where the console may say that the level looks like the
// other game's, the word comes before that line, and it is known once the
// things are tallied: the line is held until then. When an open must speak
// first (it waits for the lock, an error), the word is counted in a pass of
// its own and said, and the line, before it speaks; when the listing cannot
// be written, nothing more is read, and the line is said without the word.
LevelResult analyseLevel(const RunSetup& run, const RunValues& values, CheckedLevel& level) {
  LevelResult result;
  const std::string writing = "Writing data to " + level.names.reportFile + "\n";
  bool held = mayBeOtherGame(run, level);
  auto sayHeld = [&](const UnknownCount* count) {
    if (!held) return;
    held = false;
    if (count) sayWhenTheGameLooksWrong(run, level, *count);
    consoleText(run.console, writing);
  };
  if (!held) consoleText(run.console, writing);
  run.outputs.beforeSaying = [&] {
    const UnknownCount count = countedInAPass(run, values, level);
    sayHeld(&count);
  };
  result.status = run.outputs.openReport(run.console, level.names.reportFile);
  if (result.status == kStatusDone) result.status = run.outputs.openListing(run.console);
  run.outputs.beforeSaying = nullptr;
  if (result.status != kStatusDone) return result;
  const bool listed = listLevel(run, values, level, result.tally);
  if (!listed) {
    sayHeld(nullptr);
    result.status = writeFailed(run.console, kListingFileName);
    return result;
  }
  const UnknownCount count = countedInTally(run, values, result.tally);
  sayHeld(&count);
  result.status = writeReports(run, values, level.names, result);
  return result;
}

}  // namespace veskar

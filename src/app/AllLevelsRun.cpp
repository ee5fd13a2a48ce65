/*
 * Takes the input's levels one after another through checking and analysis, then writes a summary,
 * a CSV and an HTML page from the gathered rows. One AllLevels object travels through the callback
 * and holds the shared values, the rows, the names and whether anything was skipped. A level's own
 * error only marks the run as incomplete, while a failure to load values, analyse or write ends it
 * with that status.
 */
#include "app/AllLevelsRun.h"

#include <optional>

#include "app/Status.h"
#include "io/Ascii.h"
#include "io/Console.h"
#include "report/AllLevels.h"
#include "report/LevelStore.h"
#include "report/Page.h"

namespace veskar {

namespace {

// What the all-levels run has gathered so far.
struct AllLevels {
  const RunSetup& run;
  std::unique_ptr<const RunValues> values;  // loaded at the first level
  LevelStore& rows;                         // the analysed levels, for the WAD-wide files
  std::vector<std::string>& levels;         // every level's name, upper-cased
  // Skipping returns kStatusDone to keep the loop going, so this flag alone carries the failure to
  // the final status.
  bool anySkipped = false;
};

// A level that is skipped: its message, and the run goes on.
int skipped(AllLevels& all, std::string_view message) {
  consoleText(all.run.console, message);
  all.anySkipped = true;
  return kStatusDone;
}

// One level; a status other than 0 ends the run.
int analyseFoundLevel(AllLevels& all, const LevelInInput& found) {
  const RunSetup& run = all.run;
  // This comes before the values are loaded and the name is kept, so an unreadable WAD counts as
  // no level.
  if (found.unreadableWad) return skipped(all, found.error);
  if (!all.values) {
    ValuesLoad load = loadValues(run.options, run.input, run.outputs, run.console);
    if (load.status) return load.status;
    all.values = std::move(load.values);
  }
  const std::string name(found.name);
  // Kept before the checks below, so that a limit naming a skipped level is not reported as naming
  // none.
  all.levels.push_back(upperCased(name));
  consolePrint(run.console, "Level %s\n", name.c_str());
  LevelNames names = levelNames(name, name, run.options.game);
  if (equalsUpperCased(names.reportFile, "THINGDAT.TXT")) {
    return skipped(all, "Level " + name + " skipped: its report would overwrite thingdat.txt\n\n");
  }
  if (!found.entryName.empty()) consoleText(run.console, "Reading " + std::string(found.entryName) + "\n");
  if (!found.error.empty()) return skipped(all, found.error);
  if (!found.lumps) return skipped(all, "THINGS entry not found in " + name + "\n\n");
  // A failed check skips just this level, whereas a failed analysis below ends the whole run.
  CheckedLevel level = checkLevel(run, std::move(names), *found.wad, *found.lumps);
  if (level.status) {
    all.anySkipped = true;
    return kStatusDone;
  }
  const LevelResult result = analyseLevel(run, *all.values, level);
  if (result.status) return result.status;
  all.rows.add(levelRow(run.options, *all.values, level, result));
  return kStatusDone;
}

int writeWadWideFile(const RunSetup& run, const char* fileName, const std::function<void(DosWriter&)>& write) {
  consolePrint(run.console, "Writing data to %s\n", fileName);
  DosWriter& out = run.outputs.summary;
  if (int status = run.outputs.open(run.console, out, fileName, "Output File Open Error: %s\n\n")) return status;
  write(out);
  // The outcome is judged at close, after the whole file has been handed to the writer.
  return out.close() ? kStatusDone : writeFailed(run.console, fileName);
}

int writeWadWideFiles(const RunSetup& run, const LevelStore& rows) {
  // The first file that fails ends the sequence, and those after it are not begun.
  if (int status = writeWadWideFile(run, "all-levels.sum", [&](DosWriter& out) { writeAllLevelsSummary(out, rows); })) {
    return status;
  }
  if (int status = writeWadWideFile(run, "all-levels.csv", [&](DosWriter& out) { writeAllLevelsCsv(out, rows); })) {
    return status;
  }
  return writeWadWideFile(run, "all-levels.html", [&](DosWriter& out) {
    // Freedoom: Phase 2 measures Doom-format games; no free WAD measures Hexen's.
    static const std::optional<References> references = shippedReferences();
    // The page gets a null pointer in place of references for other formats, or when none could be
    // had.
    const bool drawn = run.options.format == MapFormat::Doom && references;
    writeAllLevelsPage(out, run.input.path(), run.options.game, rows, drawn ? &*references : nullptr);
  });
}

}  // namespace

int analyseAllLevels(const RunSetup& run, LevelStore& analysed, std::vector<std::string>& levels) {
  AllLevels all{run, nullptr, analysed, levels, false};
  if (int status = run.input.forEachLevel([&](const LevelInInput& found) { return analyseFoundLevel(all, found); })) {
    return status;
  }
  // No level at all: the values were never loaded.
  if (!all.values) {
    // Also reached when the input held nothing but unreadable WADs.
    consolePrint(run.console, "No levels found in %s\n\n", run.input.path().c_str());
    return kStatusFailed;
  }
  // An open listing is closed first; if that fails, no WAD-wide file is written.
  if (run.outputs.listingOpen() && !run.outputs.closeListing()) return writeFailed(run.console, kListingFileName);
  if (!all.rows.empty()) {
    if (int status = writeWadWideFiles(run, all.rows)) return status;
  }
  // One skipped level is enough for kStatusFailed, even though the others were analysed and their
  // files written.
  return all.anySkipped ? kStatusFailed : kStatusDone;
}

}  // namespace veskar

#pragma once
// One level's analysis, the same in a one-level and an all-levels run: its
// lumps checked, its things listed and tallied, its report and summary
// written. It takes what is fixed for the run and returns its result as a
// value; nothing of one level is left for the next.
#include <cstdio>
#include <deque>
#include <string>

#include "app/Outputs.h"
#include "app/RunOptions.h"
#include "app/Values.h"
#include "input/Input.h"
#include "report/LevelStore.h"
#include "report/Report.h"
#include "things/Things.h"
#include "udmf/ThingReader.h"

namespace veskar {

// What the run hands every level: fixed for the run, built once.
struct RunSetup {
  const RunOptions& options;
  Input& input;
  Outputs& outputs;
  std::FILE* console;
};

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
LevelNames levelNames(std::string argument, std::string stored, const Game& game);

// A level whose lumps are found, checked before any output file is touched:
// a level in a format this program does not read, or with a TEXTMAP error,
// is a level error (its message printed, status 1).
struct CheckedLevel {
  int status = 0;
  LevelNames names;
  Wad* wad = nullptr;
  LevelLumps lumps;
  std::deque<KeptThing> keptThings;  // a UDMF level's things, read with its check
};
CheckedLevel checkLevel(const RunSetup& run, LevelNames names, Wad& wad, const LevelLumps& lumps);

// The level's analysis: what its files and the WAD-wide files need.
struct LevelResult {
  int status = 0;  // 0: its three files written
  TypeTally tally;
  SkillTotals totals;
};
// Writes the level's listing, report and summary. In an all-levels run the
// listing stays open for the next level.
LevelResult analyseLevel(const RunSetup& run, const RunValues& values, CheckedLevel& level);

// The level's row of the WAD-wide files and of the balance check.
LevelRow levelRow(const RunOptions& options, const RunValues& values, const CheckedLevel& level,
                  const LevelResult& result);

// "Output File Write Error: NAME": status 255.
int writeFailed(std::FILE* console, const std::string& fileName);

}  // namespace veskar

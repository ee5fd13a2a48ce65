#pragma once
// The state of one run, owned by the driver and handed out member by member
// to the steps: the input it reads, the outputs it writes, the values, and
// what an all-levels run gathers. A level's own state is made anew for each
// level (the driver's Level), and its result is a value.
#include <cstdio>
#include <vector>

#include "app/Outputs.h"
#include "defs/Definitions.h"
#include "dehacked/Patch.h"
#include "input/Input.h"
#include "report/LevelStore.h"
#include "things/Game.h"
#include "things/Things.h"
#include "titles/Titles.h"

namespace veskar {

struct RunContext {
  MapFormat format = MapFormat::Doom;
  std::FILE* console = stdout;
  Input input;
  Outputs outputs;
  Game game;  // the game counted: single play unless an option says otherwise
  DefinitionTable definitions;
  std::vector<bool> monsterTypes;  // by type: its first definition has points
  PatchStrings patchStrings;       // the texts the patches set
  LevelTitles titles;              // of an all-levels run
  TypeTally tally;         // each level's scan fills it anew
  bool allLevels = false;  // "/A": every level of the input
  LevelStore levelRows;    // the analysed levels, for the WAD-wide files
};

}  // namespace veskar

#pragma once
// What values the things, built once for the run, in one place: the
// definitions in use (veskar3x.dat or the built-in table, revalued by the
// patches and by the mod's own actors), and what the all-levels files need of the lumps beside the
// levels (the patches' strings, the titles).
#include <cstdio>
#include <memory>
#include <vector>

#include "app/Outputs.h"
#include "app/RunOptions.h"
#include "defs/Definitions.h"
#include "dehacked/Patch.h"
#include "input/Input.h"
#include "titles/Titles.h"

namespace veskar {

struct RunValues {
  DefinitionTable definitions;
  std::vector<bool> monsterTypes;  // by type: its first definition has points
  std::vector<bool> knownTypes;    // by type: some definition knows it
  PatchStrings patchStrings;       // the texts the patches set
  LevelTitles titles;              // of an all-levels run
  std::vector<bool> friendlyTypes;  // by type: its class is a mod's FRIENDLY one; empty: none
};

struct ValuesLoad {
  int status = 0;
  std::unique_ptr<const RunValues> values;  // when the status is 0
};

// Loads the definitions and reads the input's patches (veskar) and, in an
// all-levels run, its title lumps, printing what they say; the files read
// are made inputs that no output may lead to.
ValuesLoad loadValues(const RunOptions& options, Input& input, Outputs& outputs, std::FILE* console);

}  // namespace veskar

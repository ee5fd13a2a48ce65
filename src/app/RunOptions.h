#pragma once
// What the command line fixes for the whole run.
#include <string>
#include <vector>

#include "check/Limits.h"
#include "things/Game.h"
#include "things/Things.h"

namespace veskar {

enum class RunMode { OneLevel, AllLevels, List };

struct RunOptions {
  MapFormat format = MapFormat::Doom;  // fixed per program
  RunMode mode = RunMode::OneLevel;
  std::string levelArgument;  // upper-cased: the level of a one-level run
  Game game;                  // the game counted: single play unless an option says otherwise
  bool check = false;         // "/CHECK": the analysed levels held against `limits`
  std::string limitsPath;     // its FILE; empty: the default limit
  std::vector<Limit> limits;
};

}  // namespace veskar

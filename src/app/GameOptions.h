#pragma once
// The game options after the level argument: "/COOP" or "/DM", and for
// veskarhx one class, "/FIGHTER", "/CLERIC" or "/MAGE"; at most one of each
// kind, in any order, the letters a to z in any case.
#include "things/Game.h"
#include "things/Things.h"

namespace veskar {

struct GameOptions {
  Game game;
  // The first argument that is no option of this program, or a second one
  // of its kind; null when every argument is an option.
  const char* refused = nullptr;
};

GameOptions readGameOptions(MapFormat format, int count, const char* const* arguments);

}  // namespace veskar

#pragma once
// The options after the level argument: the game, "/COOP" or "/DM", and
// for veskarhx one class, "/FIGHTER", "/CLERIC" or "/MAGE"; what monsters
// drop, "/DROPS"; and the balance check, "/CHECK" or "/CHECK=FILE". At most
// one of each kind, in any order, the letters a to z of the words in any
// case.
#include <string>

#include "things/Game.h"
#include "things/Things.h"

namespace veskar {

struct GameOptions {
  Game game;
  bool check = false;
  std::string limitsPath;  // /CHECK=FILE's FILE, as typed; empty: the default limit
  // The first argument that is no option of this program, or a second one
  // of its kind; null when every argument is an option.
  const char* refused = nullptr;
};

GameOptions readGameOptions(MapFormat format, int count, const char* const* arguments);

}  // namespace veskar

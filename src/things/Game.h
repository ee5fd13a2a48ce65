#pragma once
// The game a run counts: single play (the default), cooperative play or
// deathmatch, by every class at once or, in Hexen, by one.
#include <cstdint>
#include <string>

#include "things/Flags.h"
#include "things/MapThing.h"

namespace veskar {

enum class GameMode { Single, Cooperative, Deathmatch };
enum class PlayerClass { Every, Fighter, Cleric, Mage };

struct Game {
  GameMode mode = GameMode::Single;
  PlayerClass playerClass = PlayerClass::Every;
  bool drops = false;  // "/DROPS": what monsters drop counts too

  bool isDefault() const { return mode == GameMode::Single && playerClass == PlayerClass::Every && !drops; }
  // The MapThing::absent bits that leave a thing out of this game.
  uint8_t absentMask() const;
  // What follows the level argument in the headings: " (cooperative, mage)",
  // " (with drops)", or nothing in the default game.
  std::string heading() const;
  // The CSV's name of it: single, coop or dm, with -fighter, -cleric or
  // -mage, and +drops.
  const char* csvName() const;
};

// Whether the game counts the thing: a friend never, a thing the game's
// rule leaves out never, and in single play no multiplayer-only thing.
inline bool counts(const Game& game, uint8_t absentMask, const MapThing& thing) {
  if (thing.isFriend || (thing.absent & absentMask)) return false;
  return game.mode != GameMode::Single || !(thing.flags & kFlagMultiplayerOnly);
}

}  // namespace veskar

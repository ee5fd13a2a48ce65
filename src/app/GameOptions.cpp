/*
 * Turns the arguments after the level into options, left to right, stopping at the first it cannot
 * take. Words are matched in an upper-cased copy; the refused argument and the limits path keep
 * their typed form. Options read before a refusal stay set, so refused is to be tested first.
 */
#include "app/GameOptions.h"

#include <algorithm>
#include <string>

#include "io/Ascii.h"

namespace veskar {

GameOptions readGameOptions(MapFormat format, int count, const char* const* arguments) {
  GameOptions options;
  bool modeGiven = false, classGiven = false;
  for (int i = 0; i < count && !options.refused; ++i) {
    const std::string option = upperCased(arguments[i]);
    if (option == "/CHECK" || option.rfind("/CHECK=", 0) == 0) {
      if (options.check || option == "/CHECK=") {
        options.refused = arguments[i];
        break;
      }
      options.check = true;
      // "/CHECK=" has 7 characters, so "/check=My.txt" yields "My.txt"; "/CHECK" has 6, and the
      // min turns that into an empty path.
      options.limitsPath = std::string(arguments[i]).substr(std::min<std::size_t>(option.size(), 7));
      continue;
    }
    if (option == "/DROPS") {
      if (options.game.drops) {
        options.refused = arguments[i];
        break;
      }
      options.game.drops = true;
      continue;
    }
    GameMode mode = GameMode::Single;
    PlayerClass playerClass = PlayerClass::Every;
    if (option == "/COOP") mode = GameMode::Cooperative;
    else if (option == "/DM") mode = GameMode::Deathmatch;
    else if (format == MapFormat::Hexen && option == "/FIGHTER") playerClass = PlayerClass::Fighter;
    else if (format == MapFormat::Hexen && option == "/CLERIC") playerClass = PlayerClass::Cleric;
    else if (format == MapFormat::Hexen && option == "/MAGE") playerClass = PlayerClass::Mage;
    // One flag for each kind: "/COOP /DM" is refused at "/DM", while "/COOP /MAGE" passes for
    // Hexen.
    bool& given = mode != GameMode::Single ? modeGiven : classGiven;
    if ((mode == GameMode::Single && playerClass == PlayerClass::Every) || given) {
      options.refused = arguments[i];
      break;
    }
    given = true;
    if (mode != GameMode::Single) options.game.mode = mode;
    else options.game.playerClass = playerClass;
  }
  return options;
}

}  // namespace veskar

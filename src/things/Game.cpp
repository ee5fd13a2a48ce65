/*
 * Tells which things a Game leaves out and how headings and the CSV name it. The tables are
 * indexed by the numeric values of GameMode and PlayerClass, so their entries must keep the order
 * of those enums.
 */
#include "things/Game.h"

namespace veskar {

namespace {

constexpr const char* kModeWords[] = {"", "cooperative", "deathmatch"};
constexpr const char* kClassWords[] = {"", "fighter", "cleric", "mage"};
constexpr uint8_t kClassAbsent[] = {0, absent::kFighter, absent::kCleric, absent::kMage};
// Every mode with every class: "single", "single-fighter", ... "dm-mage".
constexpr const char* kCsvNames[3][4] = {{"single", "single-fighter", "single-cleric", "single-mage"},
                                         {"coop", "coop-fighter", "coop-cleric", "coop-mage"},
                                         {"dm", "dm-fighter", "dm-cleric", "dm-mage"}};

}  // namespace

uint8_t Game::absentMask() const {
  // Cooperative play as a mage gives 0x10 | 0x01 = 0x11, and a thing with either bit is left out.
  // Single play adds no bit, as counts() tests the multiplayer-only flag for it.
  uint8_t mask = kClassAbsent[static_cast<int>(playerClass)];
  if (mode == GameMode::Cooperative) mask |= absent::kCooperative;
  if (mode == GameMode::Deathmatch) mask |= absent::kDeathmatch;
  return mask;
}

std::string Game::heading() const {
  if (isDefault()) return "";
  std::string words = kModeWords[static_cast<int>(mode)];
  const char* playerWords = kClassWords[static_cast<int>(playerClass)];
  // Single play has no mode word, so a mage alone gives " (mage)" without a comma.
  if (!words.empty() && *playerWords) words += ", ";
  return " (" + words + playerWords + ")";
}

const char* Game::csvName() const { return kCsvNames[static_cast<int>(mode)][static_cast<int>(playerClass)]; }

}  // namespace veskar

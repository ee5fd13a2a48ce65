/*
 * Turns a game's mode, class and drops setting into the mask that leaves things out and the names
 * shown for it, by using the enum values as table indexes, so each table must keep the order of
 * its enum.
 */
#include "things/Game.h"

namespace veskar {

namespace {

constexpr const char* kModeWords[] = {"", "cooperative", "deathmatch"};
constexpr const char* kClassWords[] = {"", "fighter", "cleric", "mage"};
constexpr uint8_t kClassAbsent[] = {0, absent::kFighter, absent::kCleric, absent::kMage};
// Every mode with every class: "single", "single-fighter", ... "dm-mage",
// without drops and with them.
constexpr const char* kCsvNames[2][3][4] = {
    {{"single", "single-fighter", "single-cleric", "single-mage"},
     {"coop", "coop-fighter", "coop-cleric", "coop-mage"},
     {"dm", "dm-fighter", "dm-cleric", "dm-mage"}},
    {{"single+drops", "single-fighter+drops", "single-cleric+drops", "single-mage+drops"},
     {"coop+drops", "coop-fighter+drops", "coop-cleric+drops", "coop-mage+drops"},
     {"dm+drops", "dm-fighter+drops", "dm-cleric+drops", "dm-mage+drops"}}};

}  // namespace

// A cooperative game for the mage gives 0x10 | 0x01 = 0x11, and counts() drops a thing whose
// absent bits share any of these. Single play adds no mode bit, as counts() tests the
// multiplayer-only flag instead.
uint8_t Game::absentMask() const {
  uint8_t mask = kClassAbsent[static_cast<int>(playerClass)];
  if (mode == GameMode::Cooperative) mask |= absent::kCooperative;
  if (mode == GameMode::Deathmatch) mask |= absent::kDeathmatch;
  return mask;
}

std::string Game::heading() const {
  if (isDefault()) return "";
  std::string words;
  for (const char* word : {kModeWords[static_cast<int>(mode)], kClassWords[static_cast<int>(playerClass)],
                           drops ? "with drops" : ""}) {
    // An empty word stands for a default choice and must not bring a comma with it.
    if (!*word) continue;
    if (!words.empty()) words += ", ";
    words += word;
  }
  return " (" + words + ")";
}

const char* Game::csvName() const {
  return kCsvNames[drops ? 1 : 0][static_cast<int>(mode)][static_cast<int>(playerClass)];
}

}  // namespace veskar

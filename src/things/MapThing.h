#pragma once
// One thing in the form every map format is brought to.
#include <cstdint>

namespace veskar {

// Normalised flags, the same in every format: bits 0-2 the skill groups
// (a group's bit is 1 << its index), bit 3 deaf (ambush), bit 4
// multiplayer-only. Each named once, here.
constexpr int16_t kFlagSkills12 = 0x01;
constexpr int16_t kFlagSkill3 = 0x02;
constexpr int16_t kFlagSkill4 = 0x04;
constexpr int16_t kFlagAmbush = 0x08;
constexpr int16_t kFlagMultiplayerOnly = 0x10;
constexpr int16_t kNormalisedFlags = 0x1F;

struct MapThing {
  // 16-bit in the binary formats; a UDMF level's may be wider.
  int32_t x = 0;
  int32_t y = 0;
  int32_t angle = 0;
  int16_t type = 0;
  int16_t flags = 0;  // normalised
  // A monster that fights for the player: listed, never tallied.
  bool isFriend = false;
  // The games it is not in (absent:: bits of things/Flags.h).
  uint8_t absent = 0;
};

}  // namespace veskar

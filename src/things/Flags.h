#pragma once
// The raw flag bits of the binary map formats' thing records, named once;
// the normalised flags, the friend rule and the games' rules read them here.
#include <cstdint>

namespace veskar {

namespace doomflags {
constexpr uint16_t kSkills12 = 0x0001;
constexpr uint16_t kSkill3 = 0x0002;
constexpr uint16_t kSkill4 = 0x0004;
constexpr uint16_t kAmbush = 0x0008;
constexpr uint16_t kMultiplayerOnly = 0x0010;
// Later engines' bits; when kGuard is set they are an old editor's garbage.
constexpr uint16_t kNotDeathmatch = 0x0020;
constexpr uint16_t kNotCooperative = 0x0040;
constexpr uint16_t kFriend = 0x0080;
constexpr uint16_t kGuard = 0x0100;
// Bits 0-4 are the normalised flags as they stand.
constexpr uint16_t kNormalised = 0x001F;
}  // namespace doomflags

namespace hexenflags {
// Bits 0-3 mean what the Doom format's do.
constexpr uint16_t kSkillsAndAmbush = 0x000F;
constexpr uint16_t kFighter = 0x0020;
constexpr uint16_t kCleric = 0x0040;
constexpr uint16_t kMage = 0x0080;
constexpr uint16_t kSinglePlayer = 0x0100;
constexpr uint16_t kCooperative = 0x0200;
constexpr uint16_t kDeathmatch = 0x0400;
constexpr uint16_t kFriend = 0x2000;  // in the engines that read it
}  // namespace hexenflags

// The games a thing is not in, whatever its format: MapThing::absent.
namespace absent {
constexpr uint8_t kCooperative = 0x01;
constexpr uint8_t kDeathmatch = 0x02;
constexpr uint8_t kFighter = 0x04;
constexpr uint8_t kCleric = 0x08;
constexpr uint8_t kMage = 0x10;
}  // namespace absent

}  // namespace veskar

// The DEHACKED patch of the benchmark's inputs, shared by the input
// generator and the in-process timings.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// A DEHACKED patch of about `bytes` bytes as a patch editor writes a big
// mod's: whole Thing sections (every field, a few monsters changed or added
// on new numbers), Frame and Pointer sections, and texts.
inline std::string patchText(std::size_t bytes) {
  std::string text = "Patch File for DeHackEd v3.0\nDoom version = 21\nPatch format = 6\n\n";
  for (int n = 0; text.size() < bytes; ++n) {
    const int thing = 1 + n % 400;
    text += "Thing " + std::to_string(thing) + " (Monster " + std::to_string(n) + ")\n";
    text += "ID # = " + std::to_string(thing > 145 ? 20000 + thing : 3001) + "\n";
    text += "Initial frame = 442\nHit points = " + std::to_string(50 + n % 900) + "\n";
    text += "First moving frame = 444\nAlert sound = 98\nReaction time = 8\nAttack sound = 0\n"
            "Injury frame = 455\nPain chance = 200\nPain sound = 27\nClose attack frame = 452\n"
            "Far attack frame = 452\nDeath frame = 457\nExploding frame = 462\nDeath sound = 62\n"
            "Speed = 8\nWidth = 1310720\nHeight = 3670016\nMass = 100\nMissile damage = 0\n"
            "Action sound = 99\nBits = SOLID+SHOOTABLE+COUNTKILL\nRespawn frame = 470\n\n";
    for (int frame = 0; frame < 3; ++frame) {
      text += "Frame " + std::to_string((n * 3 + frame) % 1000) +
              "\nSprite number = 28\nSprite subnumber = 1\nDuration = 4\nNext frame = 175\n"
              "Unknown 1 = 0\nUnknown 2 = 0\n\n";
    }
    text += "Pointer " + std::to_string(n % 500) + " (Frame " + std::to_string(n % 1000) + ")\nCodep Frame = 456\n\n";
    text += "Text 8 11\nIMPXTROOSTONEIMPXX\n\n";
  }
  return text;
}

}  // namespace bench

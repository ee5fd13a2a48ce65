#pragma once
// Runs of both real programs in a scratch directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/TestSupport.h"
#include "support/WadBuilder.h"

namespace veskartest {

struct Program {
  const char* name;
  std::string (*path)();
  bool hexen;
};

inline void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

inline const Program kPrograms[] = {{"veskar", veskarPath, false}, {"veskarhx", veskarhxPath, true}};

// A test run once per program, each in a directory of its own.
class ProgramTest : public ::testing::TestWithParam<Program> {
 protected:
  RunResult run(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {}) {
    return runProgram(GetParam().path(), arguments, dir.path(), environment);
  }
  // A thing record in the program's own format, its flags given in the Doom
  // meaning: in Hexen the skill bits stay and the single-player bit is set
  // unless the thing is multiplayer-only.
  std::string thing(int16_t x, int16_t y, int16_t angle, int16_t type, uint16_t doomFlags) const {
    if (!GetParam().hexen) return doomThing(x, y, angle, type, doomFlags);
    uint16_t hexenFlags = static_cast<uint16_t>((doomFlags & 0x0F) | ((doomFlags & 0x10) ? 0 : 0x0100));
    return hexenThing(x, y, angle, type, hexenFlags);
  }

  bool hexen() const { return GetParam().hexen; }

  TempDir dir;
};

inline std::string programName(const ::testing::TestParamInfo<Program>& info) {
  return info.param.name;
}

}  // namespace veskartest

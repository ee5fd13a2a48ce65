#pragma once
// Runs of both real programs in a scratch directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/TestSupport.h"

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
  // A thing record in the program's own format.
  std::string thing(int16_t x, int16_t y, int16_t angle, int16_t type, uint16_t doomFlags) const;

  TempDir dir;
};

inline std::string programName(const ::testing::TestParamInfo<Program>& info) {
  return info.param.name;
}

}  // namespace veskartest

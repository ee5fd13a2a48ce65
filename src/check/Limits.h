#pragma once
// The balance check of a mod's build: limits on the figures of the CSV of
// an all-levels run, read from a limits file (or the one default limit), and
// each analysed level's groups held against them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/LevelStore.h"

namespace veskar {

enum class LimitOperator { AtLeast, AtMost, Above, Below };

// [LEVEL] [GROUP] COLUMN OPERATOR NUMBER
struct Limit {
  uint32_t line = 0;       // of the limits file
  std::string level;       // as written; empty: every level
  std::string upperLevel;  // the same upper-cased
  int group = -1;          // 0, 1, 2 (1+2, 3, 4); -1: every group
  std::string column;      // one of the CSV's figures
  LimitOperator op = LimitOperator::AtLeast;
  std::string opText;      // as written
  std::string number;      // as written
  __int128 hundredths = 0; // its value in hundredths
};

// The one limit of /CHECK alone: a level whose ammunition cannot kill its
// monsters (the page's starved rule).
std::vector<Limit> defaultLimits();

struct LimitsRead {
  std::vector<Limit> limits;
  uint32_t errorLine = 0;  // with `error`
  std::string error;       // empty: read
};
LimitsRead readLimits(std::string_view text);

// The lines "Check failed: ..." of one level, for its groups in order and
// each limit in its order that applies and does not hold.
std::vector<std::string> failedLimits(const std::vector<Limit>& limits, const LevelRow& row);

// The lines "Check failed: line N of FILE: no level LEVEL in INPUT" of the
// limits, in their order, that name a level none of `levels` (upper-cased)
// is: a limit that names no level of the input does not hold.
std::vector<std::string> limitsOfNoLevel(const std::vector<Limit>& limits, const std::vector<std::string>& levels,
                                         const std::string& limitsPath, const std::string& inputPath);

}  // namespace veskar

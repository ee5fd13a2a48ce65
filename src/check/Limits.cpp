/*
 * Reads balance limits from text and holds a level's CSV figures against them. readLimits cuts the
 * text into lines and words, and limitOf turns each line's words into a Limit or a reason, the
 * first bad line ending the read. failedLimits builds the CSV cells of each group and passes them
 * through the same number reader as the limits, so both sides are compared as whole hundredths
 * with no floating-point rounding. limitsOfNoLevel covers the limits whose level the input does
 * not have.
 */
#include "check/Limits.h"

#include <algorithm>

#include "io/Ascii.h"
#include "io/SkillGroup.h"
#include "report/AllLevels.h"

namespace veskar {

namespace {

// The CSV's figures, by their cells' places in a row.
constexpr std::pair<std::string_view, int> kColumns[] = {
    {"things", 3},           {"health", 4},          {"armor", 5},           {"ammo", 6},
    {"points", 7},           {"health_per_point", 8}, {"armor_per_point", 9}, {"ammo_per_point", 10},
    {"monsters", 11},
};

// Gives -1 for an unknown name. limitOf refuses such a column, which is why failedLimits can use
// the result as an index without a test.
int columnCell(std::string_view column) {
  for (const auto& [name, cell] : kColumns) {
    if (name == column) return cell;
  }
  return -1;
}

// The -1 for a word that is no group is also what Limit uses for "every group", so limitOf has to
// test it wherever a group word is due.
int groupOf(std::string_view word) {
  for (int group = 0; group < kSkillGroups; ++group) {
    if (word == kSkillGroupNames[group].csv) return group;
  }
  return -1;
}

// A decimal number with an optional sign and at most two decimals, in
// hundredths; none for anything else.
std::optional<__int128> hundredthsOf(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    // The sign is kept apart until the end: in "-0.50" the whole part is 0 and could not carry it.
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Thirty digits and the two decimals make at most 32, well within the 38 that 128 bits hold.
  // Both ".5" and "5." are refused.
  if (whole.empty() || whole.size() > 30 || fraction.size() > 2 || (point != std::string_view::npos && fraction.empty())) {
    return std::nullopt;
  }
  __int128 value = 0;
  for (char c : whole) {
    if (!isDigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Always two rounds, with '0' for a missing decimal: "12.5" goes from 12 to 125 to 1250, and "7"
  // ends as 700.
  for (std::size_t i = 0; i < 2; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (!isDigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// A limit's number is compared in hundredths of 128 bits: no number of
// more digits than this before its point can be meant.
constexpr std::size_t kMostDigits = 15;

// The digits before a number's point, after its sign.
std::size_t digitsBeforePoint(std::string_view text) {
  // Leading zeros count as digits too, so sixteen of them are over the limit whatever the value.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < text.size() && isDigit(static_cast<unsigned char>(text[digits]))) ++digits;
  return digits;
}

std::optional<LimitOperator> operatorOf(std::string_view word) {
  if (word == ">=") return LimitOperator::AtLeast;
  if (word == "<=") return LimitOperator::AtMost;
  if (word == ">") return LimitOperator::Above;
  if (word == "<") return LimitOperator::Below;
  return std::nullopt;
}

std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    // The last word has no blank after it; the npos found then is brought down to the line's
    // length.
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// One line's limit, or the reason it is none.
std::optional<Limit> limitOf(const std::vector<std::string_view>& words, std::string& reason) {
  Limit limit;
  std::size_t at = 0;
  if (words.size() < 3 || words.size() > 5) {
    reason = "expected [LEVEL] [GROUP] COLUMN OPERATOR NUMBER";
    return std::nullopt;
  }
  // Four words can begin with a level or a group, and a group wins: "3 ammo >= 10" is group 3 of
  // every level, "MAP01 ammo >= 10" is all groups of MAP01. A level spelled like a group needs all
  // five words.
  if (words.size() == 5 || (words.size() == 4 && groupOf(words[0]) < 0)) {
    // "*" takes the level's place but leaves both level fields empty, which stands for every
    // level.
    if (words[0] != "*") {
      limit.level = words[0];
      limit.upperLevel = upperCased(words[0]);
    }
    ++at;
  }
  // Four words left means that a group is among them; with three, the column comes next and the
  // group stays -1.
  if (words.size() - at == 4) {
    limit.group = groupOf(words[at]);
    if (limit.group < 0) {
      reason = "no group " + std::string(words[at]) + " (1+2, 3 or 4)";
      return std::nullopt;
    }
    ++at;
  }
  limit.column = words[at];
  if (columnCell(limit.column) < 0) {
    reason = "no column " + limit.column;
    return std::nullopt;
  }
  const std::optional<LimitOperator> op = operatorOf(words[at + 1]);
  if (!op) {
    reason = "no operator " + std::string(words[at + 1]) + " (>=, <=, > or <)";
    return std::nullopt;
  }
  limit.op = *op;
  limit.opText = words[at + 1];
  limit.number = words[at + 2];
  // Tested before the number is read, so that a long one gets this reason and not the one about
  // decimals.
  if (digitsBeforePoint(limit.number) > kMostDigits) {
    reason = "a number of more than 15 digits";
    return std::nullopt;
  }
  const std::optional<__int128> value = hundredthsOf(limit.number);
  if (!value) {
    reason = "no number of at most two decimals: " + limit.number;
    return std::nullopt;
  }
  limit.hundredths = *value;
  return limit;
}

bool holds(LimitOperator op, __int128 value, __int128 limit) {
  switch (op) {
    case LimitOperator::AtLeast: return value >= limit;
    case LimitOperator::AtMost: return value <= limit;
    case LimitOperator::Above: return value > limit;
    case LimitOperator::Below: return value < limit;
  }
  return true;
}

}  // namespace

std::vector<Limit> defaultLimits() {
  std::string reason;
  // Dereferenced without a test because these fixed words pass every check of limitOf; "1.00"
  // becomes 100.
  return {*limitOf({"ammo_per_point", ">=", "1.00"}, reason)};
}

LimitsRead readLimits(std::string_view text) {
  LimitsRead read;
  // A byte order mark, as editors on Windows save a UTF-8 text, is no word.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Blank and comment lines are counted as well, so the number matches what an editor shows.
  uint32_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Looked for before the comment is cut off, so a NUL inside a comment is refused too.
    if (line.find('\0') != std::string_view::npos) {
      read.error = "a NUL byte";
      read.errorLine = number;
      return read;
    }
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = wordsOf(line);
    if (words.empty()) continue;
    // The reason goes straight into `read.error`, which stays empty as long as every line is good.
    std::optional<Limit> limit = limitOf(words, read.error);
    if (!limit) {
      read.errorLine = number;
      return read;
    }
    limit->line = number;
    read.limits.push_back(std::move(*limit));
  }
  return read;
}

std::vector<std::string> failedLimits(const std::vector<Limit>& limits, const LevelRow& row) {
  std::vector<std::string> failed;
  const std::string_view level = row.levelName();
  for (int group = 0; group < kSkillGroups; ++group) {
    const std::vector<std::string> cells = csvRow(row, group);
    for (const Limit& limit : limits) {
      // The row's name is matched without regard to case, as the limit's side was upper-cased when
      // read.
      if (!limit.upperLevel.empty() && !equalsUpperCased(level, limit.upperLevel)) continue;
      if (limit.group >= 0 && limit.group != group) continue;
      const std::string& cell = cells[static_cast<std::size_t>(columnCell(limit.column))];
      if (cell.empty()) continue;  // a ratio of a group with no points
      const std::optional<__int128> value = hundredthsOf(cell);
      // For the default limit, a cell of "0.95" is 95 against 100, so ">=" fails and a line is
      // added; "1.00" holds.
      if (!value || holds(limit.op, *value, limit.hundredths)) continue;
      failed.push_back("Check failed: " + std::string(level) + " group " + kSkillGroupNames[group].csv + ": " +
                       limit.column + " " + cell + ", wanted " + limit.opText + " " + limit.number + "\n");
    }
  }
  return failed;
}

std::vector<std::string> limitsOfNoLevel(const std::vector<Limit>& limits, const std::vector<std::string>& levels,
                                         const std::string& limitsPath, const std::string& inputPath) {
  std::vector<std::string> failed;
  for (const Limit& limit : limits) {
    if (limit.upperLevel.empty()) continue;
    // An exact comparison, which relies on the caller having upper-cased `levels`.
    if (std::find(levels.begin(), levels.end(), limit.upperLevel) != levels.end()) continue;
    failed.push_back("Check failed: line " + std::to_string(limit.line) + " of " + limitsPath + ": no level " +
                     limit.level + " in " + inputPath + "\n");
  }
  return failed;
}

}  // namespace veskar

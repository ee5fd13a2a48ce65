#pragma once
// The rows of an all-levels run's analysed levels, for the WAD-wide files.
// They are kept in a scratch file, so that the run's memory does not grow
// with the number of levels, and read back in order as often as a file
// needs them. Where no scratch file can be made (and on Windows, whose C
// library names its scratch files so that two runs may share one) they are
// kept in memory.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "report/Report.h"
#include "titles/Titles.h"

namespace veskar {

struct LevelRow {
  char name[8] = {};  // as stored, up to 8 bytes
  uint8_t nameLength = 0;
  const char* format = "doom";  // "doom", "hexen" or "udmf"
  const char* game = "single";  // the game counted, as the CSV names it
  uint64_t things[kSkillGroups] = {};    // tallied things per group, known or not
  uint64_t monsters[kSkillGroups] = {};  // of those, the things whose type's first definition has points
  SkillTotals totals;

  char title[kMaxTitle] = {};  // its title, or empty
  uint8_t titleLength = 0;

  std::string_view levelName() const { return {name, nameLength}; }
  void setName(std::string_view stored);
  std::string_view levelTitle() const { return {title, titleLength}; }
  void setTitle(std::string_view text);
};

class LevelStore {
 public:
  LevelStore();
  ~LevelStore();
  LevelStore(const LevelStore&) = delete;
  LevelStore& operator=(const LevelStore&) = delete;

  // A failed write of the scratch file counts as memory that ran out.
  void add(const LevelRow& row);
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Every row in the order they were added.
  void forEach(const std::function<void(const LevelRow&)>& visit) const;

 private:
  std::FILE* scratch_ = nullptr;
  mutable bool reading_ = false;  // the file stands where a read left it, not at its end
  std::vector<LevelRow> memory_;  // without a scratch file
  std::size_t count_ = 0;
};

}  // namespace veskar

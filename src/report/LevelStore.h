#pragma once
// The rows of an all-levels run's analysed levels, for the WAD-wide files,
// read back in order as often as a file needs them. They are kept in memory,
// packed: each number in as few bytes as it needs (a level of small sums
// takes a few dozen bytes), in blocks of their own, so that the store never
// holds a second copy of itself while it grows.
#include <cstdint>
#include <memory>
#include <functional>
#include <string_view>
#include <vector>

#include "report/Report.h"
#include "titles/Titles.h"

namespace veskar {

// The longest name of a level: a PK3's maps/NAME.wad.
constexpr std::size_t kMaxLevelName = 64;

struct LevelRow {
  char name[kMaxLevelName] = {};  // as stored, or a PK3's maps/ level's whole name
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
  void add(const LevelRow& row);
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Every row in the order they were added.
  void forEach(const std::function<void(const LevelRow&)>& visit) const;

 private:
  void append(const unsigned char* bytes, std::size_t n);

  static constexpr std::size_t kBlockSize = 1 << 16;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  std::size_t used_ = 0;  // of the last block
  std::size_t count_ = 0;
  const char* game_ = "single";  // the same for every row of a run
};

}  // namespace veskar

#pragma once

namespace veskar {

// The difficulty groups, always in this order: skills 1 and 2, skill 3,
// skill 4. A thing is in group g when bit g of its normalised flags is set.
constexpr int kSkillGroups = 3;

// Each group's names: the report's 4-character label, the CSV's name, and
// the words of the page's legend and titles.
struct SkillGroupNames {
  const char* label;
  const char* csv;
  const char* words;
};
inline constexpr SkillGroupNames kSkillGroupNames[kSkillGroups] = {
    {"1+2 ", "1+2", "skills 1+2"}, {" 3  ", "3", "skill 3"}, {" 4  ", "4", "skill 4"}};

}  // namespace veskar

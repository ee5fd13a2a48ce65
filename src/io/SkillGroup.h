#pragma once

namespace veskar {

// The difficulty groups, always in this order: skills 1 and 2, skill 3,
// skill 4. A thing is in group g when bit g of its normalised flags is set.
constexpr int kSkillGroups = 3;

}  // namespace veskar

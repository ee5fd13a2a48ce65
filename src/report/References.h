#pragma once
// The reference lines of the all-levels page: per ratio (health, armor and
// ammo per point) and skill group, the median over the levels of Freedoom:
// Phase 2, the free game that stands in for Doom II
// (data/reference-medians.csv, written by tools/referenceMedians.py).
#include <optional>
#include <string>

#include "io/SkillGroup.h"

namespace veskar {

struct References {
  // [ratio: health, armor, ammo][group], and as the data file writes them.
  double value[3][kSkillGroups] = {};
  std::string text[3][kSkillGroups];
};

// The medians built into the programs; none when the data holds no three rows.
std::optional<References> shippedReferences();

}  // namespace veskar

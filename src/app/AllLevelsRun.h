#pragma once
// The all-levels run ("/A"): every level of the input in order, each as a
// one-level run analyses it from its lump lookup on (a level error skips
// it), then the WAD-wide files of the analysed levels.
#include "app/LevelRun.h"
#include "report/LevelStore.h"

#include <string>
#include <vector>

namespace veskar {

// `analysed` gets the row of each level analysed, `levels` the name of
// every level of the input, upper-cased (one skipped for a level error too).
int analyseAllLevels(const RunSetup& run, LevelStore& analysed, std::vector<std::string>& levels);

}  // namespace veskar

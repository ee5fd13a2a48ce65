#pragma once
// "all-levels.html": one self-contained page (inline CSS and SVG, nothing
// loaded from anywhere) with a bar chart per ratio over every analysed level
// and the CSV's table.
#include <string_view>
#include <vector>

#include "io/DosWriter.h"
#include "report/AllLevels.h"

namespace veskar {

void writeAllLevelsPage(DosWriter& out, std::string_view wadPath, const LevelStore& rows);

}  // namespace veskar

#pragma once
// "all-levels.html": one self-contained page (inline CSS and SVG, nothing
// loaded from anywhere) with a bar chart per ratio over every analysed level
// and the CSV's table.
#include <string_view>
#include <vector>

#include "io/DosWriter.h"
#include "report/AllLevels.h"
#include "things/Game.h"

namespace veskar {

// `game` is the game counted, which the heading names.
void writeAllLevelsPage(DosWriter& out, std::string_view wadPath, const Game& game, const LevelStore& rows);

}  // namespace veskar

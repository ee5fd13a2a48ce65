#pragma once
// "all-levels.html": one self-contained page (inline CSS and SVG, nothing
// loaded from anywhere) with a bar chart per ratio over every analysed level
// and the CSV's table.
#include <string_view>
#include <vector>

#include "io/DosWriter.h"
#include "report/AllLevels.h"
#include "report/References.h"
#include "things/Game.h"

namespace veskar {

// `game` is the game counted, which the heading names; `references` the
// reference lines to draw (none for a game no free WAD measures).
void writeAllLevelsPage(DosWriter& out, std::string_view wadPath, const Game& game, const LevelStore& rows,
                        const References* references);

}  // namespace veskar

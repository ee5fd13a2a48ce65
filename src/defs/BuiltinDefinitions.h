#pragma once
// The definition tables built into the programs: the bytes of the shipped
// files, read by the same reader as a veskar3x.dat.
#include <string_view>
#include <vector>

#include "io/MapFormat.h"

namespace veskar {

// The shipped table of the program's game: Doom's for veskar, Hexen's for veskarhx.
std::string_view builtinDefinitions(MapFormat format);

// By type (as uint16_t): the shipped table of that game knows it.
const std::vector<bool>& typesKnownByBuiltin(MapFormat format);

// "Doom" or "Hexen", as the console names the table.
const char* builtinTableName(MapFormat format);

}  // namespace veskar

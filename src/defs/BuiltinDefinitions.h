#pragma once
// The definition tables built into the programs: the bytes of the shipped
// files, read by the same reader as a veskar3x.dat.
#include <string_view>

namespace veskar {

enum class BuiltinTable { Doom, Hexen };

std::string_view builtinDefinitions(BuiltinTable table);

// "Doom" or "Hexen", as the console names the table.
const char* builtinTableName(BuiltinTable table);

}  // namespace veskar

#pragma once
// The map format a program reads, fixed when it is built: veskar the Doom
// map format, veskarhx the Hexen map format. It also names the game whose
// definitions are built into the program.

namespace veskar {

enum class MapFormat { Doom, Hexen };

}  // namespace veskar

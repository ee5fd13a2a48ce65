#pragma once
#include <cstdio>

#include "things/Things.h"

namespace veskar {

// Runs the program with its command line; returns the exit status. All
// console text goes to `console`; the output files go to the current directory.
int runVeskar(MapFormat format, int argc, const char* const* argv, std::FILE* console);

// The game of the program being built: each program's main file says which.
MapFormat programFormat();

}  // namespace veskar

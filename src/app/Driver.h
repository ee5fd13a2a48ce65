#pragma once
#include <cstdio>
#include <string>

#include "things/Things.h"

namespace veskar {

// The stored level name and an extension, with no character that could lead
// out of the current directory: the name of a level's report or summary.
std::string outputFileName(const std::string& storedLevelName, const char* extension);

// Runs the program with its command line; returns the exit status. All
// console text goes to `console`; the output files go to the current directory.
int runVeskar(MapFormat format, int argc, const char* const* argv, std::FILE* console);

}  // namespace veskar

#pragma once
#include <cstdio>

#include "things/Things.h"

namespace veskar {

// Runs the program with its command line; returns the exit status. All
// console text goes to `console`; the output files go to the current directory.
int runVeskar(MapFormat format, int argc, const char* const* argv, std::FILE* console);

#ifdef _WIN32
// The same from the UTF-16 command line of wmain: the arguments as UTF-8, so
// that a path in any script opens and shows as typed.
int runVeskarWide(MapFormat format, int argc, wchar_t** argv, std::FILE* console);
#endif

}  // namespace veskar

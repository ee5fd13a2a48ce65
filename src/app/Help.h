#pragma once
// The usage lines, and the help and version that "--help" and "--version"
// answer with.
#include <cstdio>
#include <optional>
#include <string_view>

#include "things/Things.h"

namespace veskar {

void writeUsage(std::FILE* console);

// The answer to a command line of one argument that asks for the help or the
// version: its status; none for any other argument.
std::optional<int> answerQuestion(MapFormat format, std::string_view argument, std::FILE* console);

}  // namespace veskar

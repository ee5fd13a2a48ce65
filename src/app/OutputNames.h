#pragma once
// The names of a level's report and summary files.
#include <string>

namespace veskar {

// The stored level name and an extension, with no character that could lead
// out of the current directory or that a file system refuses, and no device
// name of Windows: the same file names on every platform.
std::string outputFileName(const std::string& storedLevelName, const char* extension);

}  // namespace veskar

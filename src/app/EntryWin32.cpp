// Where a program starts on Windows: at wmain, its command line in UTF-16,
// given to the run as UTF-8, so that a path in any script opens and shows
// as typed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Driver.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8.data(), n, nullptr, nullptr);
    arguments.push_back(std::move(utf8));
  }
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  return veskar::runVeskar(veskar::programFormat(), argc, pointers.data(), stdout);
}

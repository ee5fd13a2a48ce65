#include "io/Console.h"

#include <cstdarg>

namespace veskar {

void consolePrint(std::FILE* console, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vfprintf(console, fmt, args);
  va_end(args);
  std::fflush(console);
}

void consoleText(std::FILE* console, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), console);
  std::fflush(console);
}

void consoleLine(std::FILE* console, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), console);
  std::fputc('\n', console);
  std::fflush(console);
}

bool consoleFinished(std::FILE* console) {
  bool flushed = std::fflush(console) == 0;
  return flushed && !std::ferror(console);
}

}  // namespace veskar

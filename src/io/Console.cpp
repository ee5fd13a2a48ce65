/*
 * Turns each message into text and hands it to platform::writeConsole in one call, so a line and
 * its line end go out together.
 */
#include "io/Console.h"

#include <cstdarg>
#include <string>

#include "io/Format.h"
#include "io/Platform.h"

namespace veskar {

void consolePrint(std::FILE* console, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = formatV(fmt, args);
  va_end(args);
  platform::writeConsole(console, text);
}

void consoleText(std::FILE* console, std::string_view text) { platform::writeConsole(console, text); }

void consoleLine(std::FILE* console, std::string_view text) { platform::writeConsole(console, std::string(text) + "\n"); }

bool consoleFinished(std::FILE* console) {
  // Flushed before the error flag is read, so that a failure of this last flush counts too.
  bool flushed = std::fflush(console) == 0;
  return flushed && !std::ferror(console);
}

}  // namespace veskar

#include "io/Console.h"

#include <cstdarg>
#include <string>

#include "io/Format.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "io/Files.h"
#endif

namespace veskar {

namespace {

#ifdef _WIN32
// A console window shows text in UTF-16: the bytes are taken as UTF-8 (a
// path as typed), or in the ANSI code page when they are no UTF-8. False
// when the stream is no console (a pipe, a file), which gets the bytes.
bool writeToConsoleWindow(std::FILE* console, std::string_view text) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(console)));
  DWORD mode;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  std::fflush(console);
  const std::wstring wide = widePath(std::string(text));
  DWORD written = 0;
  if (!WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
    std::fputc(0, console);  // leaves the stream's error flag for the end of the run
  }
  return true;
}
#endif

void write(std::FILE* console, std::string_view text) {
#ifdef _WIN32
  if (writeToConsoleWindow(console, text)) return;
#endif
  std::fwrite(text.data(), 1, text.size(), console);
  std::fflush(console);
}

}  // namespace

void consolePrint(std::FILE* console, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = formatV(fmt, args);
  va_end(args);
  write(console, text);
}

void consoleText(std::FILE* console, std::string_view text) { write(console, text); }

void consoleLine(std::FILE* console, std::string_view text) { write(console, std::string(text) + "\n"); }

bool consoleFinished(std::FILE* console) {
  bool flushed = std::fflush(console) == 0;
  return flushed && !std::ferror(console);
}

}  // namespace veskar

#pragma once
// The console: standard output, or whatever stream a caller runs the program
// on. Every message is flushed at once, so a run that is stopped keeps what
// it printed; a failed write stays on the stream's error flag, which the
// driver reads at the end of the run.
#include <cstdio>
#include <string_view>

namespace veskar {

// Formatted output, printf-style, nothing added.
void consolePrint(std::FILE* console, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The text as it is, whatever bytes it holds.
void consoleText(std::FILE* console, std::string_view text);

// The text and one line end.
void consoleLine(std::FILE* console, std::string_view text);

// Flushes; false when any console write so far has failed.
bool consoleFinished(std::FILE* console);

}  // namespace veskar

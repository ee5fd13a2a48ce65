#pragma once
// What the platforms do differently, in one file each (Posix.cpp,
// Win32.cpp, chosen by the build): the calls of the file system, scratch
// files and the console that src/io builds its safe forms on. Nothing else
// in src/ asks which platform it runs on.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "io/Files.h"

namespace veskar::platform {

// True on Windows, whose help names README.txt rather than a manual page.
bool isWindows();

// A path's file name starts after its last separator ("/"; on Windows also
// "\" and ":").
std::size_t fileNameStart(std::string_view path);

// A descriptor open for reading in binary mode when the path names a
// regular file (checked before it is opened, and an open that would block
// does not); -1 else.
int openRegularForReading(const std::string& path);
// A descriptor open for writing in binary mode, created if need be, not
// emptied; the open never blocks (a FIFO no process reads fails at once),
// the descriptor then blocks as a file's does. -1 when it cannot be opened.
int openForWritingUnemptied(const std::string& path);
std::optional<FileIdentity> identityOfDescriptor(int fd);
// Positions the file at an absolute offset of 64 bits; false when it cannot.
bool seekTo(std::FILE* file, uint64_t offset);

// Memory about to be filled: kept in the system's large pages where it has
// them, so that a text of tens of megabytes costs a few faults, not thousands.
void adviseLargePages(void* data, std::size_t size);

// The console: the text written, whatever bytes it holds, and flushed.
void writeConsole(std::FILE* console, std::string_view text);

}  // namespace veskar::platform

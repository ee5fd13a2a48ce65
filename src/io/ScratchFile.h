#pragma once
// Scratch files: what a run must keep of an input but not in memory.
#include <cstdint>
#include <cstdio>
#include <optional>

namespace veskar {

// A new, empty file for reading and writing in binary mode, in the
// system's folder for such files (TMPDIR, else /tmp; on Windows the user's
// temporary folder), removed when it is closed or the process ends. Null
// when none can be made.
std::FILE* openScratchFile();

// The bytes free for a scratch file in that folder; none when it cannot tell.
std::optional<uint64_t> scratchFreeSpace();

}  // namespace veskar

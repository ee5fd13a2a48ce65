#pragma once
// Helpers shared by the fuzz targets.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace veskarfuzz {

// A read-only stream over the bytes (an empty input gives an empty stream).
inline std::FILE* openBytes(const uint8_t* data, std::size_t size) {
  std::FILE* f = std::tmpfile();
  if (f && size) std::fwrite(data, 1, size, f);
  if (f) std::rewind(f);
  return f;
}

inline std::FILE* nullConsole() {
  static std::FILE* console = std::fopen("/dev/null", "wb");
  return console;
}

// The runs write their reports into the current directory: a fresh one,
// entered at the first input and removed when the process ends.
inline char scratchDirectory[] = "/tmp/veskar-fuzz-XXXXXX";

inline void enterScratchDirectory() {
  static bool entered = false;
  if (entered) return;
  if (!mkdtemp(scratchDirectory) || chdir(scratchDirectory) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirectory, ignored);
  });
  entered = true;
}

inline void clearScratchDirectory() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

}  // namespace veskarfuzz

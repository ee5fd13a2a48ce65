#pragma once
// Helpers shared by the fuzz targets.
#include <cstddef>
#include <cstdint>
#include <cstdio>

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

}  // namespace veskarfuzz

#pragma once
// Little-endian decoding of on-disk fields, byte by byte, independent of the
// host's byte order and alignment.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace veskar {

inline uint16_t readLe16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline int16_t readLeInt16(const unsigned char* p) {
  return static_cast<int16_t>(readLe16(p));
}

inline uint32_t readLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads exactly n bytes; false when the stream ends first.
inline bool readBlock(std::FILE* in, unsigned char* dst, std::size_t n) {
  return std::fread(dst, 1, n, in) == n;
}

// Positions at an absolute unsigned 32-bit offset (WADs up to 4 GiB).
inline bool seekAbsolute(std::FILE* in, uint32_t offset) {
  return fseeko(in, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace veskar

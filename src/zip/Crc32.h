#pragma once
// The CRC-32 of ZIP archives (ISO 3309: the reflected polynomial 0xEDB88320).
#include <cstddef>
#include <cstdint>

namespace veskar {

// The CRC-32 of the bytes that `crc` was the CRC-32 of, followed by these;
// 0 for no bytes.
uint32_t updateCrc32(uint32_t crc, const unsigned char* data, std::size_t n);

}  // namespace veskar

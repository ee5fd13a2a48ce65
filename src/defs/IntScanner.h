#pragma once
// The "%i %i %i %i %i" scan of a numbers line, written out so that its
// prefixes, wrapping and overflow are the same on every platform.
#include <cstdint>

namespace veskar {

constexpr int kScanNoInput = -1;

// Scans up to `wanted` integers from the zero-terminated text. Returns how
// many were stored, or kScanNoInput when the text ends (or holds only white
// space) before the first one.
int scanIntegers(const char* text, int16_t* values, int wanted);

bool isScanSpace(unsigned char c);

}  // namespace veskar

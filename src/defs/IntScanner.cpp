#include "defs/IntScanner.h"

#include "io/Ascii.h"

namespace veskar {

namespace {

// Digits of one base from p on; a magnitude past 32 bits saturates, the
// digit that overflowed is consumed and the rest is left for the next scan.
uint32_t scanDigits(const unsigned char*& p, int base, bool& saturated) {
  uint64_t value = 0;
  saturated = false;
  for (int d; (d = digitValue(*p, base)) >= 0;) {
    ++p;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (value > UINT32_MAX) {
      saturated = true;
      break;
    }
  }
  return static_cast<uint32_t>(value);
}

// One "%i" conversion at p (white space already skipped); false on a
// matching failure, with nothing stored.
bool scanOneInteger(const unsigned char*& p, int16_t& out) {
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (digitValue(*p, 10) < 0) return false;
  int base = 10;
  if (*p == '0') {
    ++p;
    base = 8;
    if (*p == 'x' || *p == 'X') {
      ++p;
      base = 16;
    }
  }
  bool saturated = false;
  uint32_t magnitude = scanDigits(p, base, saturated);
  uint32_t value = negative ? 0u - magnitude : magnitude;
  if (saturated) value = negative ? 0x80000000u : 0x7FFFFFFFu;
  out = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFFu));
  return true;
}

}  // namespace

bool isScanSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

int scanIntegers(const char* text, int16_t* values, int wanted) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int stored = 0;
  while (stored < wanted) {
    while (isScanSpace(*p)) ++p;
    if (*p == '\0') return stored == 0 ? kScanNoInput : stored;
    if (!scanOneInteger(p, values[stored])) return stored;
    ++stored;
  }
  return stored;
}

}  // namespace veskar

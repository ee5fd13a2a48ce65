#pragma once
// printf-style formatting shared by the console and the report writers, and
// the number conversions whose output must be the same on every platform.
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

namespace veskar {

std::string formatV(const char* fmt, va_list args);
std::string formatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The exact value of v rounded to two decimals, an exact half to the even
// digit, "-" when v is negative (as "%.2f" does), never locale-dependent.
std::string fixed2(double v);

// The two digits of every number from 0 to 99.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Appends v right-aligned in at least 6 characters, as "%6i" does; returns
// the new end. A number that fits is six spaces, then its digits from the
// right two at a time, then its sign; wider ones (only UDMF coordinates and
// huge indices) take std::to_chars.
inline char* appendField6(char* out, int64_t v) {
  constexpr int kWidth = 6;
  if (v < -99999 || v > 999999) return std::to_chars(out, out + 24, v).ptr;
  std::memcpy(out, "      ", kWidth);
  char* p = out + kWidth;
  uint32_t digits = static_cast<uint32_t>(v < 0 ? -v : v);
  while (digits >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (digits % 100), 2);
    digits /= 100;
  }
  if (digits >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * digits, 2);
  } else {
    *--p = static_cast<char>('0' + digits);
  }
  if (v < 0) *--p = '-';
  return out + kWidth;
}

}  // namespace veskar

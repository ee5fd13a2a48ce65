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

// The exact value of v rounded to two decimals, an exact half to the even
// digit, "-" when v is negative (as "%.2f" does), never locale-dependent.
std::string fixed2(double v);

// Appends v right-aligned in at least 6 characters, as "%6i" does; returns
// the new end. Numbers that fit take six fixed steps, digits from the right;
// wider ones (only UDMF coordinates and huge indices) take std::to_chars.
inline char* appendField6(char* out, int64_t v) {
  constexpr int kWidth = 6;
  if (v < -99999 || v > 999999) return std::to_chars(out, out + 24, v).ptr;
  char* p = out + kWidth;
  uint32_t digits = static_cast<uint32_t>(v < 0 ? -v : v);
  do {
    *--p = static_cast<char>('0' + digits % 10);
    digits /= 10;
  } while (digits != 0);
  if (v < 0) *--p = '-';
  while (p != out) *--p = ' ';
  return out + kWidth;
}

}  // namespace veskar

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

// Appends v right-aligned in at least `width` characters; returns the new
// end. Inline, since the thing listing calls it for every column of every
// thing: with a constant width the copies below compile to a few moves.
template <typename Integer>
char* appendIntRight(char* out, Integer v, int width) {
  constexpr int kPad = 24;
  char text[kPad + 24];
  std::memset(text, ' ', kPad);
  char* digits = text + kPad;
  char* end = std::to_chars(digits, text + sizeof text, v).ptr;
  const int length = static_cast<int>(end - digits);
  const int shown = length < width ? (width < kPad ? width : kPad) : length;
  if (shown == width) {
    std::memcpy(out, end - width, static_cast<std::size_t>(width));
    return out + width;
  }
  for (int pad = width - shown; pad > 0; --pad) *out++ = ' ';
  std::memcpy(out, end - shown, static_cast<std::size_t>(shown));
  return out + shown;
}

}  // namespace veskar

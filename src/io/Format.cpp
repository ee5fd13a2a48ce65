/*
 * Formats into strings, measuring printf output in a stack buffer before allocating for longer
 * text.
 */
#include "io/Format.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace veskar {

std::string formatV(const char* fmt, va_list args) {
  char small[256];
  // The first pass uses up args; the second needs this copy.
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, fmt, args);
  if (n < 0) {
    va_end(again);
    return {};
  }
  // n excludes the terminator: 255 characters fit, 256 do not.
  if (static_cast<std::size_t>(n) < sizeof small) {
    va_end(again);
    return std::string(small, static_cast<std::size_t>(n));
  }
  std::string text(static_cast<std::size_t>(n), '\0');
  std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  return text;
}

std::string formatString(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = formatV(fmt, args);
  va_end(args);
  return text;
}

std::string fixed2(double v) {
  // A double's integer part has at most 309 digits.
  char text[320];
  // Sign, point and two decimals make 313 at most, so this cannot overflow.
  auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
  return std::string(text, result.ptr);
}

}  // namespace veskar

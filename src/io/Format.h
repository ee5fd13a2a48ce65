#pragma once
// printf-style formatting shared by the console and the report writers, and
// the few conversions whose output must not depend on the C library.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

namespace veskar {

std::string formatV(const char* fmt, va_list args);

// The exact value of v rounded to two decimals, an exact half to the even
// digit, "-" when v is negative (as "%.2f" does), never locale-dependent.
std::string fixed2(double v);

// Appends v right-aligned in at least width characters; returns the new end.
char* appendIntRight(char* out, int64_t v, int width);

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of m, written backwards so that they end just before
// `end`; returns where they begin.
template <typename Unsigned>
char* digitsBefore(char* end, Unsigned m) {
  while (m >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (m % 100), 2);
    m /= 100;
  }
  if (m >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * m, 2);
  } else {
    *--end = static_cast<char>('0' + m);
  }
  return end;
}

// appendIntRight for width 6, the columns of the thing listing, written in
// place when the value fits its column.
inline char* appendInt6(char* out, int64_t v) {
  if (v <= -100000 || v >= 1000000) return appendIntRight(out, v, 6);
  std::memcpy(out, "      ", 6);
  char* first = digitsBefore(out + 6, static_cast<uint32_t>(v < 0 ? -v : v));
  if (v < 0) first[-1] = '-';
  return out + 6;
}

}  // namespace veskar

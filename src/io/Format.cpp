#include "io/Format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace veskar {

std::string formatV(const char* fmt, va_list args) {
  char small[256];
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, fmt, args);
  if (n < 0) {
    va_end(again);
    return {};
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    va_end(again);
    return std::string(small, static_cast<std::size_t>(n));
  }
  std::string text(static_cast<std::size_t>(n), '\0');
  std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  return text;
}

namespace {

std::string decimalOf(uint64_t v) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  std::string out;
  while (n) out.push_back(digits[--n]);
  return out;
}

// Hundredths of a magnitude below 2^53 with a fraction, from its exact binary
// value (mantissa / 2^shift), an exact half rounded to the even hundredth.
uint64_t roundedHundredths(uint64_t mantissa, int shift) {
  uint64_t scaled = mantissa * 100;  // below 2^60
  if (shift == 0) return scaled;
  if (shift > 61) return 0;  // scaled / 2^shift < 1/2
  uint64_t quotient = scaled >> shift;
  uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
  uint64_t half = uint64_t{1} << (shift - 1);
  if (remainder > half || (remainder == half && (quotient & 1))) ++quotient;
  return quotient;
}

}  // namespace

std::string fixed2(double v) {
  std::string out = std::signbit(v) ? "-" : "";
  double magnitude = std::fabs(v);
  if (magnitude >= 9007199254740992.0) {  // 2^53 and above: an integer
    return out + decimalOf(static_cast<uint64_t>(magnitude)) + ".00";
  }
  int exponent = 0;
  double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
  uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  uint64_t hundredths = roundedHundredths(mantissa, 53 - exponent);
  out += decimalOf(hundredths / 100);
  out += '.';
  out += static_cast<char>('0' + hundredths / 10 % 10);
  out += static_cast<char>('0' + hundredths % 10);
  return out;
}

char* appendIntRight(char* out, int64_t v, int width) {
  char digits[24];
  char* const end = digits + sizeof digits;
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char* first = magnitude <= UINT32_MAX ? digitsBefore(end, static_cast<uint32_t>(magnitude))
                                        : digitsBefore(end, magnitude);
  if (v < 0) *--first = '-';
  const int length = static_cast<int>(end - first);
  for (int pad = width - length; pad > 0; --pad) *out++ = ' ';
  std::memcpy(out, first, static_cast<std::size_t>(length));
  return out + length;
}

}  // namespace veskar

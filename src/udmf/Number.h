#pragma once
// The kinds of TEXTMAP words and their numeric values, read one byte at a
// time so that a word of any length costs no memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/Ascii.h"

namespace veskar {

enum class WordClass { Float, Integer, Identifier, Keyword };

// Feeds the bytes of one word in order; then tells its class and, for a
// number, its value as a signed 32-bit integer: an integer as written, a
// float rounded to the nearest whole number, halves away from zero, of its
// decimal value as written.
class NumberScanner {
 public:
  // Ready for the next word; cheaper than a new scanner, since the kept
  // digits need no clearing.
  void reset();
  void feed(unsigned char c);
  void feed(const char* bytes, std::size_t n);
  WordClass wordClass() const;
  // For a Float or Integer: false when the value, after rounding, lies
  // outside the signed 32-bit range.
  bool value(int32_t& out) const;

 private:
  void feedInteger(unsigned char c);
  void feedFloat(unsigned char c);
  void addSignificantDigit(int digit);
  bool floatValue(int64_t& magnitude) const;

  enum class IntState { Start, Sign, Zero, Octal, HexPrefix, Hex, Decimal, Invalid };
  enum class FloatState { Start, Sign, Whole, Fraction, ExponentMark, ExponentSign, Exponent, Invalid };
  IntState int_ = IntState::Start;
  FloatState float_ = FloatState::Start;
  bool identifier_ = true;
  bool empty_ = true;
  bool negative_ = false;

  // Integers: the magnitude, held past 2^32 as "too large".
  uint64_t integer_ = 0;

  // Floats: the digits without the point. Leading zeros are only counted;
  // of the significant digits the first kKept are kept, which is enough,
  // since a value of more than 10 whole digits is out of range anyway.
  static constexpr int kKept = 24;
  uint64_t leadingZeros_ = 0;
  uint64_t significant_ = 0;  // how many significant digits there are
  uint64_t wholeDigits_ = 0;  // digits before the point
  unsigned char kept_[kKept] = {};
  int64_t exponent_ = 0;
  bool exponentNegative_ = false;
};

// The fast path of the words nearly every thing is written with: a decimal
// integer of up to 9 digits, or (for x and y, `allowFraction`) such a whole
// part with a fraction and no exponent, rounded half away from zero. False
// for any other word, which the NumberScanner then judges, errors included.
// Its invariant: whenever it gives a value, the NumberScanner fed the same
// word gives that value, as an Integer (or, with a fraction, a Float). The
// TEXTMAP fuzz target checks it on every word it meets. Inline: the
// reader's loop calls it for nearly every number.
inline bool commonNumber(std::string_view word, bool allowFraction, int32_t& out) {
  std::size_t i = word.size() > 0 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
  const std::size_t start = i;
  int32_t magnitude = 0;
  for (; i < word.size() && isDigit(static_cast<unsigned char>(word[i])); ++i) {
    if (i - start == 9) return false;  // ten digits or more
    magnitude = magnitude * 10 + (word[i] - '0');
  }
  const std::size_t whole = i - start;
  if (whole == 0) return false;
  if (i < word.size()) {
    if (!allowFraction || word[i] != '.') return false;
    const std::size_t point = i++;
    for (; i < word.size(); ++i) {
      if (!isDigit(static_cast<unsigned char>(word[i]))) return false;
    }
    if (point + 1 < word.size() && word[point + 1] >= '5') ++magnitude;
  } else if (word[start] == '0' && whole > 1) {
    return false;  // octal
  }
  out = word[0] == '-' ? -magnitude : magnitude;
  return true;
}

}  // namespace veskar

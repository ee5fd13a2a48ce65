/*
 * Classifies a word and computes its value without storing the word. Every byte goes through two
 * independent state machines, one for integers and one for floats, plus a running test for
 * identifiers; the final states decide the class. Integers are accumulated as they arrive, while
 * floats keep their leading digits and a decimal point position that value() rounds from. A
 * scanner must be reset between words.
 */
#include "udmf/Number.h"

#include "io/Ascii.h"

namespace veskar {

namespace {

// Growth stops once a value reaches this, so one more step from below it, at most times 16 plus
// 15, cannot overflow 64 bits. A stopped value stays at or above the limit, which value() refuses.
constexpr uint64_t kTooLarge = uint64_t{1} << 33;
// Further exponent digits are dropped past this, which keeps the sums in floatValue() far from
// overflow.
constexpr int64_t kExponentLimit = int64_t{1} << 40;

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void accumulate(uint64_t& value, uint64_t base, int digit) {
  if (value < kTooLarge) value = value * base + static_cast<uint64_t>(digit);
}

}  // namespace

void NumberScanner::reset() {
  int_ = IntState::Start;
  float_ = FloatState::Start;
  identifier_ = true;
  empty_ = true;
  negative_ = false;
  integer_ = 0;
  leadingZeros_ = 0;
  // With the count at zero, digits left in kept_ from the last word are never read.
  significant_ = 0;
  wholeDigits_ = 0;
  exponent_ = 0;
  exponentNegative_ = false;
}

void NumberScanner::feed(unsigned char c) {
  identifier_ = identifier_ && (isLetter(c) || c == '_' || (!empty_ && isDigit(c)));
  // Only the first byte can set the sign, so empty_ must be cleared after this test and the
  // identifier test above.
  if (empty_ && (c == '+' || c == '-')) negative_ = c == '-';
  feedInteger(c);
  feedFloat(c);
  empty_ = false;
}

void NumberScanner::feed(const char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) feed(static_cast<unsigned char>(bytes[i]));
}

void NumberScanner::feedInteger(unsigned char c) {
  switch (int_) {
    case IntState::Start:
    case IntState::Sign:
      if (c == '0') int_ = IntState::Zero;
      else if (isDigit(c)) int_ = IntState::Decimal, integer_ = c - '0';
      else if (int_ == IntState::Start && (c == '+' || c == '-')) int_ = IntState::Sign;
      else int_ = IntState::Invalid;
      return;
    // A leading 0 selects octal or hex: "010" is 8 and "0x1F" is 31. "08" is invalid, and "0x"
    // alone stays in HexPrefix, which wordClass() does not accept as a number.
    case IntState::Zero:
    case IntState::Octal:
      if (c >= '0' && c <= '7') int_ = IntState::Octal, accumulate(integer_, 8, c - '0');
      else if (int_ == IntState::Zero && (c == 'x' || c == 'X')) int_ = IntState::HexPrefix;
      else int_ = IntState::Invalid;
      return;
    case IntState::HexPrefix:
    case IntState::Hex:
      if (digitValue(c, 16) >= 0) int_ = IntState::Hex, accumulate(integer_, 16, digitValue(c, 16));
      else int_ = IntState::Invalid;
      return;
    case IntState::Decimal:
      if (isDigit(c)) accumulate(integer_, 10, c - '0');
      else int_ = IntState::Invalid;
      return;
    case IntState::Invalid:
      return;
  }
}

void NumberScanner::addSignificantDigit(int digit) {
  // Zeros after the point count here too until a nonzero digit appears: "0.005" has three leading
  // zeros and one significant digit.
  if (significant_ == 0 && digit == 0) {
    ++leadingZeros_;
    return;
  }
  if (significant_ < kKept) kept_[significant_] = static_cast<unsigned char>(digit);
  ++significant_;
}

void NumberScanner::feedFloat(unsigned char c) {
  switch (float_) {
    case FloatState::Start:
    case FloatState::Sign:
      if (isDigit(c)) float_ = FloatState::Whole, addSignificantDigit(c - '0'), ++wholeDigits_;
      else if (float_ == FloatState::Start && (c == '+' || c == '-')) float_ = FloatState::Sign;
      else float_ = FloatState::Invalid;
      return;
    case FloatState::Whole:
      if (isDigit(c)) addSignificantDigit(c - '0'), ++wholeDigits_;
      else if (c == '.') float_ = FloatState::Fraction;
      else float_ = FloatState::Invalid;
      return;
    case FloatState::Fraction:
      // An exponent is recognised only after a point: "1.e5" is a float, "1e5" is not.
      if (isDigit(c)) addSignificantDigit(c - '0');
      else if (c == 'e' || c == 'E') float_ = FloatState::ExponentMark;
      else float_ = FloatState::Invalid;
      return;
    case FloatState::ExponentMark:
    case FloatState::ExponentSign:
      if (isDigit(c)) {
        float_ = FloatState::Exponent;
        exponent_ = c - '0';
      } else if (float_ == FloatState::ExponentMark && (c == '+' || c == '-')) {
        float_ = FloatState::ExponentSign;
        exponentNegative_ = c == '-';
      } else {
        float_ = FloatState::Invalid;
      }
      return;
    case FloatState::Exponent:
      if (!isDigit(c)) float_ = FloatState::Invalid;
      else if (exponent_ < kExponentLimit) exponent_ = exponent_ * 10 + (c - '0');
      return;
    case FloatState::Invalid:
      return;
  }
}

WordClass NumberScanner::wordClass() const {
  // Ending right after the point is enough, so "1." is a float.
  if (float_ == FloatState::Fraction || float_ == FloatState::Exponent) return WordClass::Float;
  if (int_ == IntState::Zero || int_ == IntState::Octal || int_ == IntState::Hex ||
      int_ == IntState::Decimal) {
    return WordClass::Integer;
  }
  return identifier_ && !empty_ ? WordClass::Identifier : WordClass::Keyword;
}

// The magnitude rounded, halves away from zero: only the first digit after
// the point decides. False when it has more than 10 whole digits.
bool NumberScanner::floatValue(int64_t& magnitude) const {
  magnitude = 0;
  // Zero whatever the exponent, so "0.0e99" does not fail the size test below.
  if (significant_ == 0) return true;
  // Where the point stands, counted from the first significant digit.
  const int64_t exponent = exponentNegative_ ? -exponent_ : exponent_;
  // "12.5" gives 2 and "0.005" gives 1 - 3 = -2, meaning 0.5 shifted two places further right.
  const int64_t point = static_cast<int64_t>(wholeDigits_) - static_cast<int64_t>(leadingZeros_) + exponent;
  if (point > 10) return false;
  for (int64_t i = 0; i < point; ++i) {
    // Places beyond the written digits are zeros: "1.5e3" has its point at 4 and gives 1500. With
    // the point at most 10, the index stays within kept_.
    magnitude = magnitude * 10 + (static_cast<uint64_t>(i) < significant_ ? kept_[i] : 0);
  }
  // "0.5" has its point at 0 and rounds to 1; a negative point means a value below 0.1, which
  // rounds to 0.
  const bool roundUp = point >= 0 && static_cast<uint64_t>(point) < significant_ && kept_[point] >= 5;
  if (roundUp) ++magnitude;
  return true;
}

bool NumberScanner::value(int32_t& out) const {
  int64_t magnitude = 0;
  if (wordClass() == WordClass::Float) {
    if (!floatValue(magnitude)) return false;
  } else {
    if (integer_ >= kTooLarge) return false;
    magnitude = static_cast<int64_t>(integer_);
  }
  const int64_t v = negative_ ? -magnitude : magnitude;
  // Tested after sign and rounding: -2147483648 fits, while 2147483648 and 2147483647.5 do not.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace veskar

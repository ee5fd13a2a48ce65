#pragma once
// The kinds of TEXTMAP words and their numeric values, read one byte at a
// time so that a word of any length costs no memory.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

namespace textmap {

// The bits of a word's first `n` (at most 8) bytes.
constexpr uint64_t lowBytes(std::size_t n) { return n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1; }

// The first `n` (at most 8) of 8 readable bytes as one word, the first byte
// lowest, as they are.
inline uint64_t rawWord(const void* bytes, std::size_t n) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);  // one load
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word & lowBytes(n);
}

}  // namespace textmap

// The value of `k` (1 to 9) decimal digits at p, with 8 readable bytes after
// the first: eight digits at a time, as one word (the first digit in its
// lowest byte), by three multiplications; no branch on how many there are.
inline uint32_t decimalDigits(const unsigned char* p, unsigned k) {
  const uint64_t high = k == 9 ? static_cast<uint64_t>(*p - '0') * 100000000 : 0;
  p += k == 9;
  k -= k == 9;
  uint64_t v = textmap::rawWord(p, 8);
  // A borrow of the bytes after the digits runs only into later bytes,
  // which the shift drops; the digits move up, zeros before them.
  v = (v - 0x3030303030303030u) << (8 * (8 - k));
  v = v * 10 + (v >> 8);  // pairs of digits, in every other byte
  v = ((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
       ((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >> 32;
  return static_cast<uint32_t>(high + v);
}

// Which of the 16 bytes at p are decimal digits, a bit a byte.
inline unsigned digitMask16(const unsigned char* p) {
#ifdef __SSE2__
  const __m128i v = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(9)), v)));
#else
  unsigned mask = 0;
  for (int i = 0; i < 16; ++i) mask |= unsigned{isDigit(p[i])} << i;
  return mask;
#endif
}

// The fast path of the words nearly every thing is written with: a decimal
// integer of up to 9 digits, or (for x and y, `allowFraction`) such a whole
// part with a fraction and no exponent, rounded half away from zero; of 16
// bytes at most, with 16 readable bytes from the word's first (the
// tokenizer's buffer has them). False for any other word, which the
// NumberScanner then judges, errors included.
// Its invariant: whenever it gives a value, the NumberScanner fed the same
// word gives that value, as an Integer (or, with a fraction, a Float). The
// TEXTMAP fuzz target checks it on every word it meets. Inline: the
// reader's loop calls it for nearly every number.
inline bool commonNumber(std::string_view word, bool allowFraction, int32_t& out) {
  const std::size_t n = word.size();
  if (n == 0 || n > 16) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(word.data());
  const auto inWord = static_cast<unsigned>((uint64_t{1} << n) - 1);
  const unsigned digits = digitMask16(p) & inWord;
  const unsigned start = p[0] == '-' || p[0] == '+' ? 1 : 0;
  const auto whole = static_cast<unsigned>(__builtin_ctz(~(digits >> start)));
  if (whole == 0 || whole > 9) return false;  // no digit, or ten or more
  const unsigned end = start + whole;
  uint32_t magnitude = decimalDigits(p + start, whole);
  if (end < n) {
    if (!allowFraction || p[end] != '.') return false;
    const unsigned fraction = inWord & ~((2u << end) - 1);  // the bytes after the point
    if ((digits & fraction) != fraction) return false;
    magnitude += end + 1 < n && p[end + 1] >= '5';
  } else if (p[start] == '0' && whole > 1) {
    return false;  // octal
  }
  out = p[0] == '-' ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
  return true;
}

}  // namespace veskar

#pragma once
// Where the runs that the tokenizer passes over end: blanks, a name's
// bytes, the bytes of a block it skips. Found 16 bytes at a time where the
// machine has SSE2 (every x86-64), byte by byte elsewhere and at a text's
// last bytes; both give the same. A mod's text may run to tens of
// megabytes, and a loop of one byte a step mispredicts at each run's end.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veskar::byteScan {

inline bool isBlank(char c) { return c == ' ' || (static_cast<unsigned char>(c) - 9u) <= 4u; }  // LF included
inline bool isNameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return static_cast<unsigned>((u | 0x20) - 'a') <= 25u || static_cast<unsigned>(u - '0') <= 9u || u == '_';
}
inline bool isBlockStop(char c) {
  return c == '"' || c == '\'' || c == '{' || c == '}' || c == '/' || c == '#' || c == ';';
}
inline bool isLineStop(char c) {
  return c == '\n' || c == '"' || c == '\'' || c == '}' || c == '/' || c == ';';
}
inline bool isStringStop(char c) { return c == '"' || c == '\\' || c == '\n'; }

#if defined(__SSE2__)
inline __m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline unsigned equal(__m128i v, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}
// The bytes whose value less `low` is at most `span`.
inline unsigned inRange(__m128i v, char low, char span) {
  const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(low));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(span)), shifted)));
}
inline unsigned blanks(__m128i v) { return equal(v, ' ') | inRange(v, 9, 4); }
inline unsigned nameBytes(__m128i v) {
  return inRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 25) | inRange(v, '0', 9) | equal(v, '_');
}
inline unsigned lineStops(__m128i v) {
  return equal(v, '\n') | equal(v, '"') | equal(v, '\'') | equal(v, '}') | equal(v, '/') | equal(v, ';');
}
inline unsigned stringStops(__m128i v) { return equal(v, '"') | equal(v, '\\') | equal(v, '\n'); }
inline unsigned blockStops(__m128i v) {
  return equal(v, '"') | equal(v, '\'') | equal(v, '{') | equal(v, '}') | equal(v, '/') | equal(v, '#') |
         equal(v, ';');
}
// The bits set in a 16-bit mask, by a table: a machine without a popcount
// instruction (the baseline x86-64) would otherwise call a library routine.
inline uint32_t bitCount(unsigned mask) {
  static constexpr auto kCounts = [] {
    std::array<uint8_t, 256> counts{};
    for (int i = 0; i < 256; ++i) counts[static_cast<std::size_t>(i)] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(i)));
    return counts;
  }();
  return kCounts[mask & 0xFFu] + kCounts[(mask >> 8) & 0xFFu];
}
// The bits below the first set bit of `mask` (all 16 when none is set).
inline unsigned before(unsigned mask) { return mask ? (1u << std::countr_zero(mask)) - 1 : 0xFFFFu; }
#endif

// The first byte from `at` that is no blank (space, tab, LF, VT, FF, CR),
// or `size`; `lines` counts the LFs passed, `lineStart` is set when any is.
inline std::size_t pastBlanks(const char* bytes, std::size_t at, std::size_t size, uint32_t& lines, bool& lineStart) {
  // Most runs between tokens are one blank: those cost no load of 16.
  if (at + 1 < size && !isBlank(bytes[at + 1])) {
    if (!isBlank(bytes[at])) return at;
    if (bytes[at] == '\n') {
      ++lines;
      lineStart = true;
    }
    return at + 1;
  }
#if defined(__SSE2__)
  for (; at + 16 <= size; at += 16) {
    const __m128i v = load16(bytes + at);
    const unsigned other = ~blanks(v) & 0xFFFFu;
    const unsigned passed = equal(v, '\n') & before(other);
    lines += bitCount(passed);
    lineStart = lineStart || passed != 0;
    if (other) return at + static_cast<std::size_t>(std::countr_zero(other));
  }
#endif
  for (; at < size && isBlank(bytes[at]); ++at) {
    if (bytes[at] == '\n') {
      ++lines;
      lineStart = true;
    }
  }
  return at;
}

// The first byte from `at` that is no name byte [A-Za-z0-9_], or `size`.
inline std::size_t pastNameBytes(const char* bytes, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  for (; at + 16 <= size; at += 16) {
    const unsigned other = ~nameBytes(load16(bytes + at)) & 0xFFFFu;
    if (other) return at + static_cast<std::size_t>(std::countr_zero(other));
  }
#endif
  while (at < size && isNameByte(bytes[at])) ++at;
  return at;
}

// The first byte from `at` that the rest of a property's line must look at
// (a line end, a quote, "}", "/" or ";"), or `size`.
inline std::size_t toLineStop(const char* bytes, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  for (; at + 16 <= size; at += 16) {
    if (const unsigned stops = lineStops(load16(bytes + at))) return at + static_cast<std::size_t>(std::countr_zero(stops));
  }
#endif
  while (at < size && !isLineStop(bytes[at])) ++at;
  return at;
}

// The first byte from `at` that ends a string's run of plain bytes (a
// quote, a backslash or a line end), or `size`.
inline std::size_t toStringStop(const char* bytes, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  for (; at + 16 <= size; at += 16) {
    if (const unsigned stops = stringStops(load16(bytes + at))) return at + static_cast<std::size_t>(std::countr_zero(stops));
  }
#endif
  while (at < size && !isStringStop(bytes[at])) ++at;
  return at;
}

// The first byte from `at` that a skipped block must look at (a quote, a
// brace, "/", "#" or ";"), or `size`; `lines` counts the LFs passed and
// `lastLineEnd` is where the last of them stands (left as it was if none).
inline std::size_t toBlockStop(const char* bytes, std::size_t at, std::size_t size, uint32_t& lines,
                               std::size_t& lastLineEnd) {
#if defined(__SSE2__)
  for (; at + 16 <= size; at += 16) {
    const __m128i v = load16(bytes + at);
    const unsigned stops = blockStops(v);
    const unsigned passed = equal(v, '\n') & before(stops);
    if (passed) {
      lines += bitCount(passed);
      lastLineEnd = at + 31 - static_cast<std::size_t>(std::countl_zero(passed));
    }
    if (stops) return at + static_cast<std::size_t>(std::countr_zero(stops));
  }
#endif
  for (; at < size && !isBlockStop(bytes[at]); ++at) {
    if (bytes[at] == '\n') {
      ++lines;
      lastLineEnd = at;
    }
  }
  return at;
}

}  // namespace veskar::byteScan

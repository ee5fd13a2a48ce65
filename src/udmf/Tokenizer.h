#pragma once
// The tokens of a TEXTMAP lump, read as a stream from the WAD: only a small
// buffer is held, whatever the lump's size or the length of a token. A word
// is judged by all of its bytes, however long it is and wherever the buffer
// cuts it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "io/Ascii.h"
#include "io/ByteReader.h"
#include "udmf/Number.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace veskar {

namespace textmap {

// Byte classes: what may continue a word, and what an identifier may hold.
inline constexpr unsigned char kWordByte = 1;
inline constexpr unsigned char kIdentifierByte = 2;
inline constexpr unsigned char kSpace = 4;

struct ByteClasses {
  unsigned char of[256] = {};
  constexpr ByteClasses() {
    for (int c = 0; c < 256; ++c) of[c] = kWordByte;
    for (unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'}) of[c] = kSpace;
    // "/" belongs to a word unless a comment starts there: looked at apart.
    for (unsigned char c : {'{', '}', '=', ';', '"', '/'}) of[c] = 0;
    for (int c = 'a'; c <= 'z'; ++c) of[c] |= kIdentifierByte;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] |= kIdentifierByte;
    for (int c = '0'; c <= '9'; ++c) of[c] |= kIdentifierByte;
    of[static_cast<unsigned char>('_')] |= kIdentifierByte;
  }
};
inline constexpr ByteClasses kClasses;

// The byte after the last one in the buffer: it ends every run of white
// space, identifier bytes or word bytes, so that the plain assignment's
// loops need no test for the buffer's end.
inline constexpr unsigned char kSentinel = '"';

// Passes over a run of white space, which the sentinel ends; returns the
// line ends in it. The one loop over white space of the tokenizer.
inline uint32_t skipSpaceRun(const unsigned char*& p) {
  uint32_t lines = 0;
  while (kClasses.of[*p] & kSpace) lines += *p++ == '\n';
  return lines;
}

// Which of the 16 bytes at p are identifier bytes and which word bytes, a
// bit a byte, judged as the table judges them; with SSE2 all at once. p
// needs 16 readable bytes (the buffer's padding).
struct ByteMasks {
  unsigned identifier;
  unsigned word;
  unsigned lineFeed = 0;  // classifyCommon16 only
};

inline ByteMasks classify16(const unsigned char* p) {
#ifdef __SSE2__
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto inRange = [](__m128i from, char first, char last) {
    // Signed compares: bytes from 0x80 up are negative and in no range.
    return _mm_and_si128(_mm_cmpgt_epi8(from, _mm_set1_epi8(static_cast<char>(first - 1))),
                         _mm_cmplt_epi8(from, _mm_set1_epi8(static_cast<char>(last + 1))));
  };
  auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));  // only letters fold onto letters
  const __m128i identifier = _mm_or_si128(_mm_or_si128(inRange(lower, 'a', 'z'), inRange(v, '0', '9')), is('_'));
  const __m128i notWord = _mm_or_si128(
      _mm_or_si128(_mm_or_si128(inRange(v, '\t', '\r'), is(' ')), _mm_or_si128(is('{'), is('}'))),
      _mm_or_si128(_mm_or_si128(is('='), is(';')), _mm_or_si128(is('"'), is('/'))));
  return {static_cast<unsigned>(_mm_movemask_epi8(identifier)),
          ~static_cast<unsigned>(_mm_movemask_epi8(notWord)) & 0xFFFF};
#else
  ByteMasks masks{0, 0};
  for (int i = 0; i < 16; ++i) {
    masks.identifier |= unsigned{(kClasses.of[p[i]] & kIdentifierByte) != 0} << i;
    masks.word |= unsigned{(kClasses.of[p[i]] & kWordByte) != 0} << i;
  }
  return masks;
#endif
}

// The length of the run of bytes of class `cls` (kIdentifierByte or
// kWordByte) at p, which the sentinel ends: 16 bytes judged at once, then
// the table's loop for a run of 16 bytes or more.
inline std::size_t runLength(const unsigned char* p, unsigned char cls) {
  const ByteMasks masks = classify16(p);
  const unsigned mask = cls == kIdentifierByte ? masks.identifier : masks.word;
  if (mask != 0xFFFF) return static_cast<std::size_t>(__builtin_ctz(~mask));
  const unsigned char* q = p + 16;
  while (kClasses.of[*q] & cls) ++q;
  return static_cast<std::size_t>(q - p);
}

// The first `n` (at most 8) of 8 readable bytes as one word, the first byte
// lowest, folded to lower case. The fold is exact for identifier bytes and
// for comparing with names of letters: only the case of a letter maps a
// byte onto a letter; digits and "_" stay what they are.
inline uint64_t foldedWord(const char* bytes, std::size_t n) {
  return (rawWord(bytes, 8) | 0x2020202020202020u) & lowBytes(n);
}

// Which of the 16 bytes at p are identifier bytes, which are bytes of the
// common words (identifier bytes, ".", "-" and "+") and which are line
// feeds. Cheaper than classify16, for the one-line shape, which leaves a
// word of other bytes to the exact paths.
inline ByteMasks classifyCommon16(const unsigned char* p) {
#ifdef __SSE2__
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  // Letters, folded: only they fall in 'a'..'z' once 0x20 is set. Digits
  // from '0' to '9' as an unsigned range (bytes from 0x80 up fall outside).
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
  const __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(_mm_sub_epi8(lower, _mm_set1_epi8('a')), _mm_set1_epi8(25)),
                                        _mm_sub_epi8(lower, _mm_set1_epi8('a')));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(_mm_sub_epi8(v, _mm_set1_epi8('0')), _mm_set1_epi8(9)),
                                       _mm_sub_epi8(v, _mm_set1_epi8('0')));
  const __m128i identifier = _mm_or_si128(_mm_or_si128(letter, digit), is('_'));
  const __m128i common = _mm_or_si128(identifier, _mm_or_si128(_mm_or_si128(is('.'), is('-')), is('+')));
  return {static_cast<unsigned>(_mm_movemask_epi8(identifier)), static_cast<unsigned>(_mm_movemask_epi8(common)),
          static_cast<unsigned>(_mm_movemask_epi8(is('\n')))};
#else
  ByteMasks masks{0, 0};
  for (int i = 0; i < 16; ++i) {
    const bool identifier = kClasses.of[p[i]] & kIdentifierByte;
    masks.identifier |= unsigned{identifier} << i;
    masks.word |= unsigned{identifier || p[i] == '.' || p[i] == '-' || p[i] == '+'} << i;
    masks.lineFeed |= unsigned{p[i] == '\n'} << i;
  }
  return masks;
#endif
}

// A name in lower case as foldedWord gives it.
constexpr uint64_t wordOf(std::string_view name) {
  uint64_t word = 0;
  for (std::size_t i = 0; i < name.size() && i < 8; ++i) word |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  return word;
}

}  // namespace textmap

enum class TokenKind { OpenBrace, CloseBrace, Equals, Semicolon, String, Word, End, Error };

struct Token {
  TokenKind kind = TokenKind::End;
  uint32_t line = 1;            // where the token starts; for Error, the line to report
  const char* error = nullptr;  // the reason, for Error

  // A word or a string: its first kHead bytes (a string's without its
  // quotes and escapes), enough to tell every name the reader looks for, and
  // its whole length.
  static constexpr std::size_t kHead = 16;
  char head[kHead] = {};
  uint64_t length = 0;
  // Every byte one of [A-Za-z0-9_]: a key or a block name (a digit first
  // too: editors write their own flags as `1 = true;`).
  bool keyWord = false;
  // Fed with every byte of the word when the caller asked for its number.
  NumberScanner number;

  // The word's bytes when it has at most kHead of them; else empty, which
  // no name the reader looks for equals.
  std::string_view shortText() const {
    return length <= kHead ? std::string_view(head, static_cast<std::size_t>(length)) : std::string_view();
  }
};

// A plain `key = word;` within one line, as nearly every line of a TEXTMAP
// is: the key's and the word's bytes, viewed in the tokenizer's buffer.
// The buffer holds kPadding readable bytes after the sentinel, so that the
// bytes at any byte up to the sentinel can be loaded 16 or 8 at once
// (textmap::classify16, textmap::classifyCommon16, textmap::foldedWord).
struct PlainAssignment {
  std::string_view key;
  std::string_view value;
  uint32_t line = 1;
};

class Tokenizer {
 public:
  // Reads `size` bytes from the reader's current position.
  Tokenizer(ByteReader& wad, uint32_t size);
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // The next token; with `scanNumber`, a word's class and value are found
  // too (token.number).
  void next(Token& token, bool scanNumber = false);
  // Reads the plain assignments that stand next, after the white space
  // before each, handing each to `take`, which returns false on an error;
  // stops, with nothing of it read, before anything else (a comment, a
  // string, a line end inside an assignment, the buffer's end), which next()
  // then reads token by token. False when `take` did.
  template <class Take>
  bool plainAssignments(Take&& take);
  // After the white space before it, reads a block's opening as editors
  // write it, whole when the buffer holds it: a name of identifier bytes,
  // perhaps a "//" comment, white space and the "{". False, with nothing of
  // it read, for anything else, which next() then reads token by token.
  bool blockOpening(std::string_view& name);
  // Reads a "}" when it is the next byte in the buffer (after the white
  // space plainAssignments passed over); its line in `line`.
  bool closeBrace(uint32_t& line) {
    if (pos_ == end_ || buffer_[pos_] != '}') return false;
    ++pos_;
    line = line_;
    return true;
  }
  // The line of the lump's last byte read, for errors at its end.
  uint32_t lastLine() const;

 private:
  // A line that is `key = word;` alone, as editors write them, at p (its
  // first byte no white space): the assignment and where the next line
  // starts.
  static bool oneLineAssignment(const unsigned char* p, uint32_t line, PlainAssignment& assignment,
                                const unsigned char*& nextLine);
  // Any other plain assignment at p: blanks where they may stand, more on
  // the line; then pos_ is after its ";".
  bool anyPlainAssignment(PlainAssignment& assignment, const unsigned char* p, const unsigned char* end);
  // Up to `room` more bytes of the lump into dst; notes a file that ends first.
  std::size_t readLump(unsigned char* dst, std::size_t room);
  bool refill();
  // The byte at the current position, or -1 at the end of what there is.
  int peek() {
    if (pos_ == end_ && !refill()) return -1;
    return buffer_[pos_];
  }
  // The byte after the current one, or -1.
  int peekSecond();
  void skipSpaceAndComments(Token& token);
  void skipBlockComment(Token& token);
  void readString(Token& token);
  void readWord(Token& token, bool scanNumber);
  void endOfInput(Token& token, uint32_t startLine, const char* unterminated);

  ByteReader& wad_;
  uint32_t remaining_;  // bytes of the lump not yet read from the file
  bool cutShort_ = false;
  static constexpr std::size_t kBufferSize = 1 << 16;
  static constexpr std::size_t kPadding = 64;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  uint32_t line_ = 1;
  bool anyByte_ = false;
  unsigned char lastByte_ = 0;  // the last byte of the buffer's previous filling
};

// In the header, so that the reader's loop inlines it with its `take`: it
// reads nearly every line of a TEXTMAP. The position and the line stay in
// registers from one line to the next.
template <class Take>
inline bool Tokenizer::plainAssignments(Take&& take) {
  using namespace textmap;
  const unsigned char* const buffer = buffer_.get();
  PlainAssignment assignment;
  for (;;) {
    const unsigned char* p = buffer + pos_;
    uint32_t line = line_;
    for (;;) {
      if (*p <= ' ') line += skipSpaceRun(p);  // a line most often starts with its key
      if (!oneLineAssignment(p, line, assignment, p)) break;
      ++line;
      if (!take(assignment)) {
        pos_ = static_cast<std::size_t>(p - buffer);
        line_ = line;
        return false;
      }
    }
    pos_ = static_cast<std::size_t>(p - buffer);
    line_ = line;
    if (*p == '}' || !anyPlainAssignment(assignment, p, buffer + end_)) return true;  // a block's end, most often
    if (!take(assignment)) return false;
  }
}

inline bool Tokenizer::blockOpening(std::string_view& name) {
  using namespace textmap;
  const unsigned char* const buffer = buffer_.get();
  const unsigned char* p = buffer + pos_;
  line_ += skipSpaceRun(p);
  pos_ = static_cast<std::size_t>(p - buffer);
  const auto length = static_cast<unsigned>(__builtin_ctz(~classifyCommon16(p).identifier));
  if (length == 0 || length == 16) return false;
  const unsigned char* q = p + length;
  while (*q == ' ' || *q == '\t') ++q;
  if (q[0] == '/' && q[1] == '/') {
    q = static_cast<const unsigned char*>(std::memchr(q, '\n', static_cast<std::size_t>(buffer + end_ - q)));
    if (!q) return false;
  }
  const uint32_t lines = skipSpaceRun(q);
  if (*q != '{' || q == buffer + end_) return false;
  name = {reinterpret_cast<const char*>(p), length};
  line_ += lines;
  pos_ = static_cast<std::size_t>(q + 1 - buffer);
  return true;
}

inline bool Tokenizer::oneLineAssignment(const unsigned char* p, uint32_t line, PlainAssignment& assignment,
                                         const unsigned char*& nextLine) {
  using namespace textmap;
  // The whole line judged at once, to its first line feed: the key's
  // identifier bytes, " = ", the common word's bytes, the ";" and the line
  // end. Where the next line starts is found from the line feeds alone, so
  // that it does not wait for this line's checks, which only confirm it.
  // The sentinel after the buffer's bytes is none of them, so that a line
  // taken lies wholly within them.
  const ByteMasks masks = classifyCommon16(p);
  const auto lineEnd = static_cast<unsigned>(__builtin_ctz(masks.lineFeed | 0x10000));
  const unsigned char* next = p + lineEnd + 1;
  const auto keyLength = static_cast<unsigned>(__builtin_ctz(~masks.identifier));
  const unsigned last = lineEnd - 1 - (p[lineEnd - 1] == '\r');  // p[0] is no line end
  uint32_t equals;  // the 4 bytes from the key's end: " = " and the word's first
  std::memcpy(&equals, p + keyLength, 4);
  if constexpr (std::endian::native == std::endian::big) equals = __builtin_bswap32(equals);
  // Before the ";" only the three bytes of " = " are no word bytes. The
  // tests are taken one after the other: each is a compare and a branch
  // the processor predicts.
  if (!(masks.lineFeed != 0 && p[last] == ';' && last > keyLength + 3 && keyLength > 0 &&
        (equals & 0xFFFFFF) == 0x203D20 && (~masks.word & ((1u << last) - 1)) == (7u << keyLength))) {
    return false;
  }
  const unsigned valueAt = keyLength + 3;
  assignment.key = {reinterpret_cast<const char*>(p), keyLength};
  assignment.value = {reinterpret_cast<const char*>(p + valueAt), last - valueAt};
  assignment.line = line;
  nextLine = next;
  return true;
}

// Any other plain assignment: blanks where they may stand, more on the line.
inline bool Tokenizer::anyPlainAssignment(PlainAssignment& assignment, const unsigned char* p,
                                          const unsigned char* end) {
  using namespace textmap;
  auto skipBlanks = [&] {
    while (*p == ' ' || *p == '\t') ++p;
  };
  // The key: identifier bytes.
  const unsigned char* key = p;
  p += runLength(p, kIdentifierByte);
  if (p == key) return false;
  const unsigned char* keyEnd = p;
  skipBlanks();
  if (*p != '=') return false;
  ++p;
  skipBlanks();
  // The word: word bytes up to a blank or the ";" (a "/" goes the long way).
  const unsigned char* value = p;
  p += runLength(p, kWordByte);
  if (p == value) return false;
  const unsigned char* valueEnd = p;
  skipBlanks();
  if (p >= end || *p != ';') return false;
  assignment.key = {reinterpret_cast<const char*>(key), static_cast<std::size_t>(keyEnd - key)};
  assignment.value = {reinterpret_cast<const char*>(value), static_cast<std::size_t>(valueEnd - value)};
  assignment.line = line_;
  pos_ = static_cast<std::size_t>(p + 1 - buffer_.get());
  return true;
}

}  // namespace veskar

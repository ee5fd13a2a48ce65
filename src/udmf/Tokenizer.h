#pragma once
// The tokens of a TEXTMAP lump, read as a stream from the WAD: only a small
// buffer is held, whatever the lump's size or the length of a token. A word
// is judged by all of its bytes, however long it is and wherever the buffer
// cuts it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "io/Ascii.h"
#include "io/ByteReader.h"
#include "udmf/Number.h"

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
  bool identifier = false;  // every byte an identifier byte, the first no digit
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
  // After the white space before it, reads a plain assignment whole when the
  // buffer holds one; false, with nothing of it read, when what stands
  // there is anything else (a comment, a string, a line end inside it, the
  // buffer's end), which next() then reads token by token.
  bool plainAssignment(PlainAssignment& assignment);
  // The line of the lump's last byte read, for errors at its end.
  uint32_t lastLine() const;

 private:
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
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  uint32_t line_ = 1;
  bool anyByte_ = false;
  unsigned char lastByte_ = 0;  // the last byte of the buffer's previous filling
};

// In the header, so that the reader's loop inlines it: it reads nearly every
// line of a TEXTMAP.
inline bool Tokenizer::plainAssignment(PlainAssignment& assignment) {
  using namespace textmap;
  const unsigned char* p = buffer_.get() + pos_;
  const unsigned char* end = buffer_.get() + end_;
  line_ += skipSpaceRun(p);
  pos_ = static_cast<std::size_t>(p - buffer_.get());
  auto skipBlanks = [&] {
    while (*p == ' ' || *p == '\t') ++p;
  };
  // The key: identifier bytes, the first no digit.
  const unsigned char* key = p;
  while (kClasses.of[*p] & kIdentifierByte) ++p;
  if (p == key || isDigit(*key)) return false;
  const unsigned char* keyEnd = p;
  if (p[0] == ' ' && p[1] == '=' && p[2] == ' ') {
    p += 3;  // the way editors write it
  } else {
    skipBlanks();
    if (*p != '=') return false;
    ++p;
  }
  skipBlanks();
  // The word: word bytes up to a blank or the ";" (a "/" goes the long way).
  const unsigned char* value = p;
  while (kClasses.of[*p] & kWordByte) ++p;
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

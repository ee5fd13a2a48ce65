#pragma once
// The tokens of a TEXTMAP lump, read as a stream from the WAD: only a small
// buffer is held, whatever the lump's size or the length of a token.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "io/ByteReader.h"
#include "udmf/Number.h"

namespace veskar {

enum class TokenKind { OpenBrace, CloseBrace, Equals, Semicolon, String, Word, End, Error };

struct Token {
  TokenKind kind = TokenKind::End;
  uint32_t line = 1;  // where the token starts; for Error, the line to report
  const char* error = nullptr;  // the reason, for Error

  // A word: its first kShortWord bytes and its whole length. A longer word
  // has its NumberScanner fed while it is read; a short one on demand.
  static constexpr std::size_t kShortWord = 64;
  char text[kShortWord] = {};
  std::size_t length = 0;
  bool identifier = false;
  NumberScanner scanner;
  bool scanned = false;

  std::string_view shortText() const { return {text, length < kShortWord ? length : kShortWord}; }
  // The word's class and value.
  const NumberScanner& number();
};

class Tokenizer {
 public:
  // Reads `size` bytes from the reader's current position.
  Tokenizer(ByteReader& wad, uint32_t size);
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  void next(Token& token);
  // The line of the lump's last byte read, for errors at its end.
  uint32_t lastLine() const;
  // True when the file ended before the lump did.
  bool cutShort() const { return cutShort_; }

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
  void readString(Token& token);
  void readWord(Token& token);
  void appendToWord(Token& token, const unsigned char* bytes, std::size_t n);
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

}  // namespace veskar

#pragma once
// The tokens of a TEXTMAP lump, read as a stream from the WAD: only a small
// buffer is held, whatever the lump's size or the length of a token. A word
// is judged by all of its bytes, however long it is and wherever the buffer
// cuts it.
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
  uint32_t line = 1;            // where the token starts; for Error, the line to report
  const char* error = nullptr;  // the reason, for Error

  // A word: its first kHead bytes, enough to tell every name the reader
  // looks for, and its whole length.
  static constexpr std::size_t kHead = 8;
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

}  // namespace veskar

/*
 * Splits a lump's bytes into tokens through one fixed buffer. next() passes over white space and
 * comments, then the first byte left decides between punctuation, a string and a word. The readers
 * step through the buffer with pos_, count line feeds in line_ and go through peek(), which
 * refills once pos_ reaches end_. A refill overwrites the buffer, so a token's bytes are copied or
 * judged before the next peek(), and no pointer may be kept across one.
 */
#include "udmf/Tokenizer.h"

#include <cstring>

#include "io/Ascii.h"

namespace veskar {

using namespace textmap;

Tokenizer::Tokenizer(ByteReader& wad, uint32_t size)
    : wad_(wad),
      remaining_(size),
      buffer_(new unsigned char[kBufferSize + 1 + kPadding]()) {
  // With nothing read yet, pos_ and end_ are both 0; the sentinel here stops the header's inline
  // loops at once, so that next() makes the first fill.
  buffer_[0] = kSentinel;
}

std::size_t Tokenizer::readLump(unsigned char* dst, std::size_t room) {
  const std::size_t want = remaining_ < room ? remaining_ : room;
  const std::size_t got = wad_.readSome(dst, want);
  remaining_ -= static_cast<uint32_t>(got);
  if (got < want) {  // the file ends inside the lump
    cutShort_ = true;
    // Nothing more is asked of the file after a short read; cutShort_ then turns the end of input
    // into an error.
    remaining_ = 0;
  }
  if (got > 0) anyByte_ = true;
  return got;
}

bool Tokenizer::refill() {
  // The refill at the lump's end leaves end_ at 0, and lastLine() still needs the byte before it.
  if (end_ > 0) lastByte_ = buffer_[end_ - 1];
  pos_ = 0;
  end_ = readLump(buffer_.get(), kBufferSize);
  buffer_[end_] = kSentinel;
  return end_ > 0;
}

int Tokenizer::peekSecond() {
  if (peek() < 0) return -1;
  if (pos_ + 1 < end_) return buffer_[pos_ + 1];
  // Keep the current byte: move it to the front and read on after it.
  if (remaining_ == 0) return -1;
  // Reached when the current byte is the buffer's last: a "/" at index 65535 moves to 0 and its
  // successor lands at 1. Reading one byte less than kBufferSize leaves room for the sentinel.
  buffer_[0] = buffer_[pos_];
  const std::size_t got = readLump(buffer_.get() + 1, kBufferSize - 1);
  pos_ = 0;
  end_ = 1 + got;
  buffer_[end_] = kSentinel;
  return got > 0 ? buffer_[1] : -1;
}

uint32_t Tokenizer::lastLine() const {
  if (!anyByte_) return 1;
  // A final line feed belongs to the line it ends.
  unsigned char last = end_ > 0 ? buffer_[end_ - 1] : lastByte_;
  return last == '\n' ? line_ - 1 : line_;
}

void Tokenizer::endOfInput(Token& token, uint32_t startLine, const char* unterminated) {
  token.kind = TokenKind::Error;
  // A file that ends early outranks the unterminated token it causes; next() passes a null reason
  // only in this case.
  if (cutShort_) {
    token.line = lastLine();
    token.error = "the lump runs past the end of the file";
  } else {
    token.line = startLine;
    token.error = unterminated;
  }
}

void Tokenizer::skipSpaceAndComments(Token& token) {
  for (int c; (c = peek()) >= 0;) {
    if (kClasses.of[c] & kSpace) {
      // A run of white space within the buffer.
      const unsigned char* p = buffer_.get() + pos_;
      line_ += skipSpaceRun(p);
      pos_ = static_cast<std::size_t>(p - buffer_.get());
      continue;
    }
    if (c != '/') return;
    const int second = peekSecond();
    if (second == '/') {
      pos_ += 2;
      // To the line end, a buffer at a time.
      while (peek() >= 0) {
        const void* lineEnd = std::memchr(buffer_.get() + pos_, '\n', end_ - pos_);
        if (lineEnd) {
          // Stops on the line feed, not after it, so that skipSpaceRun counts it.
          pos_ = static_cast<std::size_t>(static_cast<const unsigned char*>(lineEnd) - buffer_.get());
          break;
        }
        pos_ = end_;
      }
    } else if (second == '*') {
      skipBlockComment(token);
      if (token.error) return;
    } else {
      return;
    }
  }
}

void Tokenizer::skipBlockComment(Token& token) {
  const uint32_t startLine = line_;
  pos_ += 2;
  for (int c; (c = peek()) >= 0;) {
    ++pos_;
    if (c == '\n') ++line_;
    if (c == '*' && peek() == '/') {
      ++pos_;
      return;
    }
  }
  endOfInput(token, startLine, "unterminated comment");
}

void Tokenizer::readString(Token& token) {
  const uint32_t startLine = line_;
  ++pos_;  // the opening quote
  token.length = 0;
  for (int c; (c = peek()) >= 0;) {
    ++pos_;
    if (c == '\n') ++line_;
    if (c == '"') {
      token.kind = TokenKind::String;
      return;
    }
    // The escaped byte is taken as it is, so \" does not end the string: "a\"b" has length 3.
    if (c == '\\') {
      c = peek();
      if (c < 0) break;
      ++pos_;
      if (c == '\n') ++line_;
    }
    // Its first bytes, as a word's: enough to tell a namespace.
    if (token.length < Token::kHead) token.head[token.length] = static_cast<char>(c);
    ++token.length;
  }
  endOfInput(token, startLine, "unterminated string");
}

void Tokenizer::readWord(Token& token, bool scanNumber) {
  token.kind = TokenKind::Word;
  token.length = 0;
  if (scanNumber) token.number.reset();
  // The byte classes of the whole word ANDed together: its identifier bit
  // survives only when every byte may stand in a key.
  unsigned char all = kIdentifierByte;
  auto take = [&](const unsigned char* bytes, std::size_t n) {
    if (token.length < Token::kHead) {
      const std::size_t room = Token::kHead - static_cast<std::size_t>(token.length);
      std::memcpy(token.head + token.length, bytes, n < room ? n : room);
    }
    if (scanNumber) token.number.feed(reinterpret_cast<const char*>(bytes), n);
    token.length += n;
  };
  while (peek() >= 0) {
    // The run of word bytes within the buffer; a "/" may start a comment.
    const unsigned char* start = buffer_.get() + pos_;
    const unsigned char* end = buffer_.get() + end_;
    const unsigned char* p = start;
    for (; p != end; ++p) {
      const unsigned char cls = kClasses.of[*p];
      if (!(cls & kWordByte)) break;
      all &= cls;
    }
    take(start, static_cast<std::size_t>(p - start));
    pos_ = static_cast<std::size_t>(p - buffer_.get());
    if (p == end) continue;  // refill and go on
    if (*p != '/') break;
    // peekSecond() may move the buffer's contents, which leaves start, p and end stale; hence the
    // local slash below. "a/b" is one word of length 3 and no key, while "a//b" ends after "a".
    const int second = peekSecond();
    if (second == '/' || second == '*') break;
    const unsigned char slash = '/';
    take(&slash, 1);
    all = 0;
    ++pos_;
  }
  token.keyWord = (all & kIdentifierByte) != 0;
}

void Tokenizer::next(Token& token, bool scanNumber) {
  token.error = nullptr;
  skipSpaceAndComments(token);
  if (token.error) return;
  token.line = line_;
  const int c = peek();
  if (c < 0) {
    // A word cut off by the file's end is still returned as a word; the error comes with the
    // following call.
    if (cutShort_) endOfInput(token, token.line, nullptr);
    else token.kind = TokenKind::End;
    return;
  }
  switch (c) {
    case '{': token.kind = TokenKind::OpenBrace; ++pos_; return;
    case '}': token.kind = TokenKind::CloseBrace; ++pos_; return;
    case '=': token.kind = TokenKind::Equals; ++pos_; return;
    case ';': token.kind = TokenKind::Semicolon; ++pos_; return;
    case '"': readString(token); return;
    default: readWord(token, scanNumber); return;
  }
}

}  // namespace veskar

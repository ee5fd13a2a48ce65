/*
 * Turns a stream of bytes into tokens with one byte of lookahead from the buffer and one
 * pushed-back byte in front of it. Each call of next() first passes over white space and comments,
 * then builds a token from the bytes that get() consumes, while peek() refills the buffer when it
 * runs out. Once the bytes are used up, further calls keep returning End.
 */
#include "titles/InfoText.h"

#include <algorithm>

namespace veskar {

namespace {

constexpr std::size_t kBufferSize = 1 << 14;

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool endsWord(int c) { return c < 0 || isSpace(c) || c == '{' || c == '}' || c == '=' || c == ',' || c == '"'; }

}  // namespace

InfoText::InfoText(ByteReader& reader, uint64_t size, bool semicolonComments)
    : reader_(reader), left_(size), semicolonComments_(semicolonComments), buffer_(new unsigned char[kBufferSize]) {}

int InfoText::peek() {
  if (pushedBack_ >= 0) return pushedBack_;
  if (pos_ == end_) {
    if (left_ == 0) return -1;
    pos_ = 0;
    end_ = reader_.readSome(buffer_.get(), static_cast<std::size_t>(std::min<uint64_t>(left_, kBufferSize)));
    // Zeroing the count on an empty read makes the end permanent, so the reader is not asked
    // again.
    left_ = end_ == 0 ? 0 : left_ - end_;  // a lump past the end of the file ends there
    if (end_ == 0) return -1;
  }
  return buffer_[pos_];
}

int InfoText::get() {
  if (pushedBack_ >= 0) {
    const int c = pushedBack_;
    pushedBack_ = -1;
    return c;
  }
  const int c = peek();
  if (c >= 0) ++pos_;
  return c;
}

void InfoText::skipSpaceAndComments() {
  for (;;) {
    int c = peek();
    if (isSpace(c)) {
      get();
    } else if (c == ';' && semicolonComments_) {
      while ((c = get()) >= 0 && c != '\n') {
      }
    } else if (c == '/') {
      get();
      const int second = peek();
      if (second == '/') {
        while ((c = get()) >= 0 && c != '\n') {
        }
      } else if (second == '*') {
        get();
        for (int previous = 0; (c = get()) >= 0 && !(previous == '*' && c == '/'); previous = c) {
        }
      } else {
        // The second byte was only peeked at, so the single push-back slot is enough to restore
        // both in order.
        unget('/');  // a lone "/" starts a word
        return;
      }
    } else {
      return;
    }
  }
}

InfoToken InfoText::next() {
  skipSpaceAndComments();
  InfoToken token;
  const int c = get();
  switch (c) {
    case -1: return token;
    case '{': token.kind = InfoTokenKind::Open; return token;
    case '}': token.kind = InfoTokenKind::Close; return token;
    case '=': token.kind = InfoTokenKind::Equals; return token;
    case ',': token.kind = InfoTokenKind::Comma; return token;
    case '"':
      token.kind = InfoTokenKind::String;
      for (int b; (b = get()) >= 0 && b != '"';) {
        // A backslash before any other byte stays in the text.
        if (b == '\\' && (peek() == '"' || peek() == '\\')) b = get();
        // Bytes past the limit are still consumed, so the next token starts after the closing
        // quote.
        if (token.text.size() < InfoToken::kMaxText) token.text += static_cast<char>(b);
      }
      return token;
    default: break;
  }
  token.kind = InfoTokenKind::Word;
  token.text += static_cast<char>(c);
  while (!endsWord(peek())) {
    const int b = get();
    if ((b == '/' && (peek() == '/' || peek() == '*')) || (b == ';' && semicolonComments_)) {
      unget(b);  // a comment starts inside the word: it ends the word
      break;
    }
    if (token.text.size() < InfoToken::kMaxText) token.text += static_cast<char>(b);
  }
  return token;
}

}  // namespace veskar

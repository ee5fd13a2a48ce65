#include "text/TextScanner.h"

#include <algorithm>

namespace veskar {

using namespace scanBytes;

void TextScanner::skipToLineEnd() {
  const std::size_t end = text_.find('\n', at_);
  at_ = end == std::string_view::npos ? text_.size() : end;
}

void TextScanner::skipBlanks() {
  const char* const bytes = text_.data();
  const std::size_t size = text_.size();
  for (;;) {
    at_ = byteScan::pastBlanks(bytes, at_, size, line_, lineStart_);
    if (at_ >= size) return;
    const char c = bytes[at_];
    if (c == '/' && at_ + 1 < size && bytes[at_ + 1] == '/') {
      skipToLineEnd();
    } else if (c == ';' && semicolonComments_) {
      skipToLineEnd();
    } else if (c == '/' && at_ + 1 < size && bytes[at_ + 1] == '*') {
      const uint32_t startLine = line_;
      const std::size_t end = text_.find("*/", at_ + 2);
      const std::size_t stop = end == std::string_view::npos ? size : end + 2;
      for (std::size_t i = at_; i < stop; ++i) {
        if (bytes[i] == '\n') {
          ++line_;
          lineStart_ = true;  // what follows it starts its line, as if the comment were blanks
        }
      }
      at_ = stop;
      if (end == std::string_view::npos && faultCount_ < 2) faults_[faultCount_++] = {startLine, "a comment not closed"};
    } else if (c == '#' && lineStart_ &&
               (equalsUpperCased(text_.substr(at_, 7), "#REGION") ||
                equalsUpperCased(text_.substr(at_, 10), "#ENDREGION"))) {
      skipToLineEnd();
    } else {
      return;
    }
  }
}

bool TextScanner::scanOther(Token& token) {
  const char c = text_[at_];
  if (c == '"') {
    scanString(token);
    return false;
  }
  if (c == '\'') {
    scanQuotedName(token);
    return false;
  }
  if (c == '.' && !(at_ + 1 < text_.size() && (kindOf(text_[at_ + 1]) & kDigit))) {
    ++at_;
    token.kind = TokenKind::Punct;
    token.punct = '.';
    return true;
  }
  scanNumber(token);
  return true;
}

void TextScanner::scanString(Token& token) {
  token.kind = TokenKind::String;
  const std::size_t first = ++at_;
  while (at_ < text_.size() && text_[at_] != '"') {
    if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
    line_ += text_[at_] == '\n';
    ++at_;
  }
  token.text = std::string_view(text_.data() + first, at_ - first);
  if (at_ >= text_.size()) {
    if (faultCount_ < 2) faults_[faultCount_++] = {token.line, "a string not closed"};
  } else {
    ++at_;  // the closing quote
  }
}

// To the next quote on its line, or to the line's end; a backslash is a
// byte like any other, as the engines' ZScript reads it ('\' is a name).
void TextScanner::scanQuotedName(Token& token) {
  token.kind = TokenKind::QuotedName;
  const std::size_t first = ++at_;
  while (at_ < text_.size() && text_[at_] != '\'' && text_[at_] != '\n') ++at_;
  token.text = std::string_view(text_.data() + first, at_ - first);
  if (at_ < text_.size() && text_[at_] == '\'') ++at_;
}

void TextScanner::scanNumber(Token& token) {
  token.kind = TokenKind::Number;
  const std::size_t size = text_.size();
  auto digits = [&] {
    while (at_ < size && (kindOf(text_[at_]) & kDigit)) ++at_;
  };
  if (text_[at_] == '0' && at_ + 1 < size && (text_[at_ + 1] == 'x' || text_[at_ + 1] == 'X')) {
    at_ += 2;
    while (at_ < size && digitValue(static_cast<unsigned char>(text_[at_]), 16) >= 0) ++at_;
    return;
  }
  digits();
  if (at_ < size && text_[at_] == '.') {
    ++at_;
    digits();
    token.isFloat = true;
  }
  if (at_ < size && (text_[at_] == 'e' || text_[at_] == 'E')) {
    std::size_t exponent = at_ + 1;
    if (exponent < size && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
    if (exponent < size && (kindOf(text_[exponent]) & kDigit)) {
      at_ = exponent;
      digits();
      token.isFloat = true;
    }
  }
}

// A token peeked is given back: the text is read again from where its scan began.
void TextScanner::unpeek() {
  if (!peeked_) return;
  peeked_ = false;
  at_ = peekStart_.at;
  line_ = peekStart_.line;
  lineStart_ = peekStart_.lineStart;
  faultCount_ = peekStart_.faultCount;  // what its scan found is found again
}

Token TextScanner::word(std::string_view stops) {
  unpeek();
  if (at_ < text_.size() && (kindOf(text_[at_]) & kMayBeBlank)) skipBlanks();
  Token token;
  token.line = line_;
  token.kind = TokenKind::Name;
  if (at_ >= text_.size()) {
    token.kind = TokenKind::End;
    return token;
  }
  const std::size_t start = at_;
  auto ends = [&](std::size_t i) {
    const char c = text_[i];
    if (byteScan::isBlank(c) || stops.find(c) != std::string_view::npos) return true;
    return (c == '/' && i + 1 < text_.size() && (text_[i + 1] == '/' || text_[i + 1] == '*')) ||
           (c == ';' && semicolonComments_);
  };
  while (at_ < text_.size() && !ends(at_)) ++at_;
  if (at_ > start) lineStart_ = false;
  token.text = text_.substr(start, at_ - start);
  return token;
}

bool TextScanner::skipPlainLineRest() {
  if (peeked_) return false;
  const char* const bytes = text_.data();
  const std::size_t size = text_.size();
  char last = 0;  // the last byte of the line's last token
  for (std::size_t i = at_;;) {
    const std::size_t from = i;
    i = byteScan::toLineStop(bytes, i, size);
    for (std::size_t b = i; b > from; --b) {
      if (!byteScan::isBlank(bytes[b - 1])) {
        last = bytes[b - 1];
        break;
      }
    }
    if (i >= size || bytes[i] == '\n') {
      if (last == ',') return false;  // the line goes on with the next
      at_ = i;
      return true;
    }
    const char c = bytes[i];
    if (c == '}' || c == ';') return false;
    if (c == '"') {
      // A string within the line is passed whole; one that runs on is not.
      for (i = byteScan::toStringStop(bytes, i + 1, size); i < size && bytes[i] == '\\';) {
        if (i + 1 >= size || bytes[i + 1] == '\n') return false;
        i = byteScan::toStringStop(bytes, i + 2, size);
      }
      if (i >= size || bytes[i] == '\n') return false;
      ++i;
      last = c;
    } else if (c == '\'') {
      for (++i; i < size && bytes[i] != '\'' && bytes[i] != '\n'; ++i) {
      }
      if (i < size && bytes[i] == '\'') ++i;
      last = c;
    } else if (i + 1 < size && bytes[i + 1] == '/') {
      i = std::min(text_.find('\n', i), size);  // the rest of the line is a comment
    } else if (i + 1 < size && bytes[i + 1] == '*') {
      const std::size_t end = text_.find("*/", i + 2);
      if (end == std::string_view::npos || text_.substr(i, end - i).find('\n') != std::string_view::npos) return false;
      i = end + 2;
    } else {
      last = bytes[i++];  // a "/" alone
    }
  }
}

bool TextScanner::skipBlock() {
  int depth = 1;
  if (peeked_) {
    const Token token = next();
    if (token.isEnd()) return false;
    if (token.is('{')) ++depth;
    if (token.is('}') && --depth == 0) return true;
  }
  const std::size_t size = text_.size();
  const char* const bytes = text_.data();
  while (at_ < size) {
    // Up to the next byte that matters here, the line ends counted; what
    // stands before it on its line tells whether it starts the line.
    const std::size_t from = at_;
    std::size_t lastLineEnd = std::string_view::npos;
    at_ = byteScan::toBlockStop(bytes, at_, size, line_, lastLineEnd);
    std::size_t blanksFrom = from;
    if (lastLineEnd != std::string_view::npos) {
      lineStart_ = true;
      blanksFrom = lastLineEnd + 1;
    }
    for (std::size_t i = blanksFrom; lineStart_ && i < at_; ++i) lineStart_ = kindOf(bytes[i]) & kBlank;
    if (at_ == size) return false;
    const char c = bytes[at_];
    if (c == '{' || c == '}') {
      ++at_;
      lineStart_ = false;
      if (c == '{') {
        ++depth;
      } else if (--depth == 0) {
        return true;
      }
    } else if (c == '"' || c == '\'') {
      lineStart_ = false;
      Token string;
      scan(string);  // the string, as a token
    } else {
      const std::size_t before = at_;
      skipBlanks();  // a comment or a region line, if it is one
      if (at_ == before) {
        lineStart_ = false;
        ++at_;
      }
    }
  }
  return false;
}

bool TextScanner::fault(Fault& out) {
  if (faultsTaken_ == faultCount_) return false;
  out = faults_[faultsTaken_++];
  return true;
}

}  // namespace veskar

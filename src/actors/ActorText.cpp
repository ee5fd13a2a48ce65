/*
 * Turns definition text into tokens in one forward pass. Blanks, comments and region lines are
 * passed first, then one token is cut at the read position, and one token of lookahead can be held
 * back. The position, the line count and the line-start flag are shared by all these steps, so
 * whatever moves the position must keep the other two right. Strings and comments left open do not
 * stop the reading: they are kept as faults for the caller to collect.
 */
#include "actors/ActorText.h"

#include <array>

#include "io/Ascii.h"

namespace veskar {

namespace {

bool isNameStart(char c) { return (upperAscii(c) >= 'A' && upperAscii(c) <= 'Z') || c == '_'; }
bool isNameByte(char c) { return isNameStart(c) || isDigit(static_cast<unsigned char>(c)); }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool ActorToken::isName(std::string_view upper) const {
  return kind == ActorTokenKind::Name && equalsUpperCased(text, upper);
}

std::string unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
    out += text[i];
  }
  return out;
}

ActorText::ActorText(std::string_view text, bool semicolonComments)
    : text_(text), semicolonComments_(semicolonComments) {}

void ActorText::skipBlanks() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c == '\n') {
      ++line_;
      ++at_;
      lineStart_ = true;
    } else if (isBlank(c)) {
      ++at_;
    } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    } else if (c == ';' && semicolonComments_) {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '*') {
      // The loop below moves line_ on, so the opening line is kept for the fault.
      const uint32_t startLine = line_;
      const std::size_t end = text_.find("*/", at_ + 2);
      const std::size_t stop = end == std::string_view::npos ? text_.size() : end + 2;
      for (std::size_t i = at_; i < stop; ++i) {
        if (text_[i] == '\n') {
          ++line_;
          lineStart_ = true;  // what follows it starts its line, as if the comment were blanks
        }
      }
      at_ = stop;
      if (end == std::string_view::npos && faultCount_ < 2) faults_[faultCount_++] = {startLine, "a comment not closed"};
    } else if (c == '#' && lineStart_ &&
               (equalsUpperCased(text_.substr(at_, 7), "#REGION") ||
                equalsUpperCased(text_.substr(at_, 10), "#ENDREGION"))) {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    } else {
      // A lone "/" or a "#" that starts no region line stays unread, and scan makes punctuation of
      // it.
      return;
    }
  }
}

ActorToken ActorText::scan() {
  skipBlanks();
  ActorToken token;
  // Taken after the blanks, and before a string that spans lines can move line_ on. At the end of
  // the text the token keeps its default kind, End, however often it is asked for.
  token.line = line_;
  if (at_ >= text_.size()) return token;
  lineStart_ = false;
  const std::size_t start = at_;
  const char c = text_[at_];
  if (isNameStart(c)) {
    while (at_ < text_.size() && isNameByte(text_[at_])) ++at_;
    token.kind = ActorTokenKind::Name;
  } else if (isDigit(static_cast<unsigned char>(c)) ||
             (c == '.' && at_ + 1 < text_.size() && isDigit(static_cast<unsigned char>(text_[at_ + 1])))) {
    token.kind = ActorTokenKind::Number;
    if (c == '0' && at_ + 1 < text_.size() && (text_[at_ + 1] == 'x' || text_[at_ + 1] == 'X')) {
      at_ += 2;
      while (at_ < text_.size() && digitValue(static_cast<unsigned char>(text_[at_]), 16) >= 0) ++at_;
    } else {
      auto digits = [&] {
        while (at_ < text_.size() && isDigit(static_cast<unsigned char>(text_[at_]))) ++at_;
      };
      digits();
      // A point needs no digits after it: "1." is a float, and "1.2.3" gives "1.2" and then ".3".
      if (at_ < text_.size() && text_[at_] == '.') {
        ++at_;
        digits();
        token.isFloat = true;
      }
      if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
        // Looks ahead without moving at_, since an "e" without digits is no exponent: "1e5" is one
        // float, but "1em" gives the number "1" and the name "em".
        std::size_t exponent = at_ + 1;
        if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
        if (exponent < text_.size() && isDigit(static_cast<unsigned char>(text_[exponent]))) {
          at_ = exponent;
          digits();
          token.isFloat = true;
        }
      }
    }
  } else if (c == '"' || c == '\'') {
    token.kind = c == '"' ? ActorTokenKind::String : ActorTokenKind::QuotedName;
    ++at_;
    const std::size_t first = at_;
    while (at_ < text_.size() && text_[at_] != c) {
      // Steps over the backslash so that an escaped quote does not end the string. The byte after
      // it still passes the line count below.
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
      line_ += text_[at_] == '\n';
      ++at_;
    }
    token.text = text_.substr(first, at_ - first);
    if (at_ >= text_.size()) {
      if (faultCount_ < 2) faults_[faultCount_++] = {token.line, "a string not closed"};
    } else {
      ++at_;  // the closing quote
    }
    // Returns here because the shared ending below would put the quotes into the text.
    return token;
  } else {
    ++at_;
    token.kind = ActorTokenKind::Punct;
  }
  token.text = text_.substr(start, at_ - start);
  return token;
}

bool ActorText::skipBlock() {
  int depth = 1;
  // A peeked token already lies behind at_, where the byte loop below would miss it.
  if (peeked_) {
    const ActorToken token = next();
    if (token.kind == ActorTokenKind::End) return false;
    if (token.is('{')) ++depth;
    if (token.is('}') && --depth == 0) return true;
  }
  // The bytes that matter here; every other byte is passed over at once.
  static constexpr auto kSpecial = [] {
    std::array<bool, 256> special{};
    for (unsigned char c : {'\n', '"', '\'', '/', ';', '#', '{', '}'}) special[c] = true;
    return special;
  }();
  const std::size_t size = text_.size();
  while (at_ < size) {
    const char c = text_[at_];
    if (!kSpecial[static_cast<unsigned char>(c)]) {
      // Keeps the flag as scan would leave it, so that a "#" later in the line is not taken for a
      // region line.
      if (!isBlank(c)) lineStart_ = false;
      ++at_;
      continue;
    }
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
      // Braces inside the quotes are thus not counted. A string left open runs to the end of the
      // text, which ends the loop.
      scan();  // the string, as a token
    } else if (c == '\n' || c == '/' || c == ';' || c == '#') {
      const std::size_t before = at_;
      skipBlanks();  // a line end, a comment or a region line, if it is one
      // Nothing was skipped, so the byte is plain punctuation. Without this step the loop would
      // stay on it forever.
      if (at_ == before) {
        lineStart_ = false;
        ++at_;
      }
    }
  }
  return false;
}

ActorToken ActorText::next() {
  if (peeked_) {
    peeked_ = false;
    return peekedToken_;
  }
  return scan();
}

const ActorToken& ActorText::peek() {
  if (!peeked_) {
    // This moves at_ and line_ past the token before next hands it out.
    peekedToken_ = scan();
    peeked_ = true;
  }
  return peekedToken_;
}

bool ActorText::fault(Fault& out) {
  if (faultsTaken_ == faultCount_) return false;
  out = faults_[faultsTaken_++];
  return true;
}

}  // namespace veskar

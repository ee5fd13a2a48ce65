#pragma once
// The one tokenizer of a mod's texts (DECORATE, ZScript, MAPINFO and its
// kin, LANGUAGE), over a text in memory: names ([A-Za-z_][A-Za-z0-9_]*),
// numbers (decimal, 0x hexadecimal, with a fraction or an exponent for a
// float), strings "..." (a backslash keeps the byte after it in the
// string), names in single quotes (to the next quote on their line, no
// escapes), and every other byte alone as punctuation. "//" and "/* */" are
// comments (and ";" in Hexen's MAPINFO); a line that starts with #region or
// #endregion is skipped. Lines end at LF and are counted from 1.
//
// The readers take one step of their grammar a call: check() takes the
// next token only when it is what they look for, next() takes it whatever
// it is. A mod's text may run to tens of megabytes: the tokens are made
// here, in the header, so that the readers' loops have them inline.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/Ascii.h"
#include "text/ByteScan.h"

#if defined(__GNUC__)
#define VESKAR_INLINE __attribute__((always_inline)) inline
#else
#define VESKAR_INLINE inline
#endif

namespace veskar {

enum class TokenKind : uint8_t { Name, Number, String, QuotedName, Punct, End };

struct Token {
  std::string_view text;  // a string's or quoted name's bytes between the quotes, escapes as written
  uint32_t line = 1;      // where it starts
  TokenKind kind = TokenKind::End;
  bool isFloat = false;   // a number with a fraction or an exponent
  char punct = 0;         // a punctuation's byte, compared without a load of the text

  bool is(char c) const { return kind == TokenKind::Punct && punct == c; }
  bool isEnd() const { return kind == TokenKind::End; }
  // A name equal to `upper` (upper-case) in any case.
  bool isName(std::string_view upper) const { return kind == TokenKind::Name && equalsUpperCased(text, upper); }
};

namespace scanBytes {

// What each byte may be to the tokenizer.
enum : uint8_t {
  kNameStart = 1,    // A-Z a-z _
  kDigit = 2,
  kBlank = 4,        // space, tab, CR, VT, FF
  kMayBeBlank = 8,   // a blank, LF, or the start of a comment or a region line
};

constexpr std::array<uint8_t, 256> kKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int c = 'A'; c <= 'Z'; ++c) kinds[c] = kinds[c + 'a' - 'A'] = kNameStart;
  kinds['_'] = kNameStart;
  for (int c = '0'; c <= '9'; ++c) kinds[c] = kDigit;
  for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) kinds[c] = kBlank | kMayBeBlank;
  for (unsigned char c : {'\n', '/', ';', '#'}) kinds[c] = kMayBeBlank;
  return kinds;
}();

inline uint8_t kindOf(char c) { return kKinds[static_cast<unsigned char>(c)]; }

}  // namespace scanBytes

class TextScanner {
 public:
  // `semicolonComments`: ";" starts a comment to the line end (Hexen's MAPINFO).
  explicit TextScanner(std::string_view text, bool semicolonComments = false)
      : text_(text), semicolonComments_(semicolonComments) {}

  VESKAR_INLINE Token next() {
    if (peeked_) {
      peeked_ = false;
      return peekedToken_;
    }
    return scanned();
  }
  VESKAR_INLINE const Token& peek() {
    if (!peeked_) {
      peekStart_ = {at_, line_, lineStart_, faultCount_};
      peekedToken_ = scanned();
      peeked_ = true;
    }
    return peekedToken_;
  }
  // The next token taken when it is that punctuation.
  VESKAR_INLINE bool check(char c) {
    if (!peek().is(c)) return false;
    peeked_ = false;
    return true;
  }
  // The next token taken when it is that name (upper-case), in any case.
  VESKAR_INLINE bool checkName(std::string_view upper) {
    if (!peek().isName(upper)) return false;
    peeked_ = false;
    return true;
  }
  // The next token taken into `out` when it is of that kind.
  VESKAR_INLINE bool check(TokenKind kind, Token& out) {
    if (peek().kind != kind) return false;
    peeked_ = false;
    out = peekedToken_;
    return true;
  }
  // The next token, read as a word: the bytes from its first up to a blank,
  // a line end, a comment or one of `stops`; a word of no bytes, with
  // nothing taken, when its first byte is one of `stops`. What MAPINFO and
  // LANGUAGE write without quotes (a level's name, a key), and an
  // include's PATH.
  Token word(std::string_view stops);

  // After a "{": passes over everything up to the "}" that closes it, as
  // the tokens would (strings and comments included), without making them:
  // most of a DECORATE lump is its states. False when the text ends first.
  bool skipBlock();
  // Passes over the rest of a line whose tokens a reader of values passes
  // over: none a "}" or ";", the last no ",", no string or comment that runs
  // on to the next line. False, with nothing passed, for any other line.
  bool skipPlainLineRest();

  // What the text said wrong so far: a string or comment not closed (its line).
  struct Fault {
    uint32_t line;
    const char* reason;
  };
  bool fault(Fault& out);  // the next one not yet taken

 private:
  VESKAR_INLINE Token scanned() {
    Token token;
    scan(token);
    return token;
  }
  VESKAR_INLINE void scan(Token& token) {
    using namespace scanBytes;
    if (at_ < text_.size() && (kindOf(text_[at_]) & kMayBeBlank)) {
      // One blank between tokens, and a line end with the next line's
      // indentation, the most common cases, are passed here.
      const std::size_t size = text_.size();
      if ((kindOf(text_[at_]) & kBlank) && at_ + 1 < size && !(kindOf(text_[at_ + 1]) & kMayBeBlank)) {
        ++at_;
      } else if (text_[at_] == '\n') {
        std::size_t next = at_ + 1;
        while (next < size && (text_[next] == ' ' || text_[next] == '\t')) ++next;
        if (next < size && !(kindOf(text_[next]) & kMayBeBlank)) {
          ++line_;
          at_ = next;
        } else {
          skipBlanks();
        }
      } else {
        skipBlanks();
      }
    }
    token.line = line_;
    token.isFloat = false;
    if (at_ >= text_.size()) {
      token.kind = TokenKind::End;
      token.text = {};
      return;
    }
    lineStart_ = false;
    const std::size_t start = at_;
    const uint8_t kind = kindOf(text_[at_]);
    if (kind & kNameStart) {
      at_ = byteScan::pastNameBytes(text_.data(), at_ + 1, text_.size());
      token.kind = TokenKind::Name;
    } else if ((kind & kDigit) || text_[at_] == '.' || text_[at_] == '"' || text_[at_] == '\'') {
      if (!scanOther(token)) return;
    } else {
      token.punct = text_[at_++];
      token.kind = TokenKind::Punct;
    }
    token.text = std::string_view(text_.data() + start, at_ - start);  // within the text: no check to make
  }
  // A number, a string or quoted name, or a "." alone; false when the token
  // is made whole (a string).
  bool scanOther(Token& token);
  void scanString(Token& token);
  void scanQuotedName(Token& token);
  void scanNumber(Token& token);
  void skipBlanks();
  void skipToLineEnd();
  void unpeek();

  struct Place {
    std::size_t at = 0;
    uint32_t line = 1;
    bool lineStart = true;
    int faultCount = 0;
  };
  std::string_view text_;
  std::size_t at_ = 0;
  uint32_t line_ = 1;
  bool semicolonComments_;
  bool lineStart_ = true;  // nothing but blanks before `at_` on its line
  bool peeked_ = false;
  Token peekedToken_;
  Place peekStart_;        // where the peeked token's scan began
  Fault faults_[2] = {};   // at most one string and one comment can be left open: at the end
  int faultCount_ = 0, faultsTaken_ = 0;
};

}  // namespace veskar

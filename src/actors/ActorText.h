#pragma once
// The one tokenizer of DECORATE, ZScript and MAPINFO text, over a lump's
// bytes in memory: names ([A-Za-z_][A-Za-z0-9_]*), numbers (decimal, 0x
// hexadecimal, with a fraction or an exponent for a float), strings "..."
// (with \" and \\), ZScript's names in single quotes, and every other byte
// alone as punctuation. "//" and "/* */" are comments (and ";" in Hexen's
// MAPINFO), a line that starts with #region or #endregion is skipped.
// Lines end at LF and are counted from 1.
//
// A mod's text may run to tens of megabytes: the tokens are made here, in
// the header, so that the readers' loops have them inline.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "actors/ByteScan.h"
#include "io/Ascii.h"

// The tokens are made inline in the readers' loops, so that a token is made
// in registers rather than copied through memory.
#if defined(__GNUC__)
#define VESKAR_INLINE __attribute__((always_inline)) inline
#else
#define VESKAR_INLINE inline
#endif

namespace veskar {

enum class ActorTokenKind : uint8_t { Name, Number, String, QuotedName, Punct, End };

struct ActorToken {
  std::string_view text;  // a string's or quoted name's bytes between the quotes, escapes as written
  uint32_t line = 1;      // where it starts
  ActorTokenKind kind = ActorTokenKind::End;
  bool isFloat = false;   // a number with a fraction or an exponent
  char punct = 0;         // a punctuation's byte, kept here to be compared without a load of the text

  bool is(char c) const { return kind == ActorTokenKind::Punct && punct == c; }
  // A name equal to `upper` (upper-case) in any case.
  bool isName(std::string_view upper) const;
};

// A string's text with its escapes read.
std::string unescaped(std::string_view text);

namespace actorText {

// What each byte may be to the tokenizer.
enum : uint8_t {
  kNameStart = 1,    // A-Z a-z _
  kDigit = 2,
  kBlank = 4,        // space, tab, CR, VT, FF
  kMayBeBlank = 8,   // a blank, LF, or the start of a comment or a region line
};

constexpr std::array<uint8_t, 256> kByteKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int c = 'A'; c <= 'Z'; ++c) kinds[c] = kinds[c + 'a' - 'A'] = kNameStart;
  kinds['_'] = kNameStart;
  for (int c = '0'; c <= '9'; ++c) kinds[c] = kDigit;
  for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) kinds[c] = kBlank | kMayBeBlank;
  for (unsigned char c : {'\n', '/', ';', '#'}) kinds[c] = kMayBeBlank;
  return kinds;
}();

inline uint8_t kindOf(char c) { return kByteKinds[static_cast<unsigned char>(c)]; }

}  // namespace actorText

inline bool ActorToken::isName(std::string_view upper) const {
  return kind == ActorTokenKind::Name && equalsUpperCased(text, upper);
}

class ActorText {
 public:
  ActorText(std::string_view text, bool semicolonComments = false)
      : text_(text), semicolonComments_(semicolonComments) {}

  // Reads on from `at`, which starts a line (the line counted as 1).
  void startAt(std::size_t at) { at_ = at; }
  // Where a token starts in the text (a string's first byte after its quote); the text's size for the end.
  std::size_t offsetOf(const ActorToken& token) const {
    return token.kind == ActorTokenKind::End ? text_.size() : static_cast<std::size_t>(token.text.data() - text_.data());
  }

  VESKAR_INLINE ActorToken next() {
    if (peeked_) {
      peeked_ = false;
      return peekedToken_;
    }
    return scan();
  }
  VESKAR_INLINE const ActorToken& peek() {
    if (!peeked_) {
      peekedToken_ = scan();
      peeked_ = true;
    }
    return peekedToken_;
  }
  // After a "{": passes over everything up to the "}" that closes it, as
  // the tokens would (strings and comments included), without making them:
  // most of a DECORATE lump is its states. False when the text ends first.
  bool skipBlock();
  // What the text said wrong so far: a string or comment not closed (its line).
  struct Fault {
    uint32_t line;
    const char* reason;
  };
  bool fault(Fault& out);  // the next one not yet taken

 private:
  VESKAR_INLINE ActorToken scan() {
    if (at_ < text_.size() && (actorText::kindOf(text_[at_]) & actorText::kMayBeBlank)) {
      // One blank between tokens, the most common case, is passed here.
      if ((actorText::kindOf(text_[at_]) & actorText::kBlank) && at_ + 1 < text_.size() &&
          !(actorText::kindOf(text_[at_ + 1]) & actorText::kMayBeBlank)) {
        ++at_;
      } else {
        skipBlanks();
      }
    }
    ActorToken token;
    token.line = line_;
    if (at_ >= text_.size()) return token;
    lineStart_ = false;
    const std::size_t start = at_;
    const uint8_t kind = actorText::kindOf(text_[at_]);
    if (kind & actorText::kNameStart) {
      at_ = byteScan::pastNameBytes(text_.data(), at_ + 1, text_.size());
      token.kind = ActorTokenKind::Name;
    } else if ((kind & actorText::kDigit) || text_[at_] == '.' || text_[at_] == '"' || text_[at_] == '\'') {
      if (!scanOther(token)) return token;
    } else {
      token.punct = text_[at_++];
      token.kind = ActorTokenKind::Punct;
    }
    token.text = std::string_view(text_.data() + start, at_ - start);  // within the text: no check to make
    return token;
  }
  // A number, a string or quoted name, or a "." alone; false when the token
  // is made whole (a string).
  bool scanOther(ActorToken& token);
  void scanNumber(ActorToken& token);
  void skipBlanks();
  void skipToLineEnd();

  std::string_view text_;
  std::size_t at_ = 0;
  uint32_t line_ = 1;
  bool semicolonComments_;
  bool lineStart_ = true;  // nothing but blanks before `at_` on its line
  bool peeked_ = false;
  ActorToken peekedToken_;
  Fault faults_[2] = {};  // at most one string and one comment can be left open: at the end
  int faultCount_ = 0, faultsTaken_ = 0;
};

}  // namespace veskar

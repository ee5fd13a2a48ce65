#pragma once
// The one tokenizer of DECORATE, ZScript and MAPINFO text, over a lump's
// bytes in memory: names ([A-Za-z_][A-Za-z0-9_]*), numbers (decimal, 0x
// hexadecimal, with a fraction or an exponent for a float), strings "..."
// (with \" and \\), ZScript's names in single quotes, and every other byte
// alone as punctuation. "//" and "/* */" are comments (and ";" in Hexen's
// MAPINFO), a line that starts with #region or #endregion is skipped.
// Lines end at LF and are counted from 1.
#include <cstdint>
#include <string>
#include <string_view>

namespace veskar {

enum class ActorTokenKind { Name, Number, String, QuotedName, Punct, End };

struct ActorToken {
  ActorTokenKind kind = ActorTokenKind::End;
  std::string_view text;  // a string's or quoted name's bytes between the quotes, escapes as written
  uint32_t line = 1;      // where it starts
  bool isFloat = false;   // a number with a fraction or an exponent

  bool is(char punct) const { return kind == ActorTokenKind::Punct && text.size() == 1 && text[0] == punct; }
  // A name equal to `upper` (upper-case) in any case.
  bool isName(std::string_view upper) const;
};

// A string's text with its escapes read.
std::string unescaped(std::string_view text);

class ActorText {
 public:
  ActorText(std::string_view text, bool semicolonComments = false);

  ActorToken next();
  const ActorToken& peek();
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
  ActorToken scan();
  void skipBlanks();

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

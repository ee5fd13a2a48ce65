/*
 * Parses LANGUAGE text into two maps, one for English sections and one for default ones, and
 * answers key lookups from them. The flags set at a "[" stay in force until the next one, so an
 * entry's place in the text decides which map gets it. An entry without its "=", string or ";" is
 * skipped and reading goes on; no error is reported.
 */
#include "titles/Language.h"

#include "io/Ascii.h"
#include "text/Strings.h"
#include "text/TextScanner.h"

namespace veskar {

namespace {

// The names of a section's line "[NAMES]", after its "[", up to its "]".
void readSection(TextScanner& text, bool& english, bool& byDefault) {
  english = byDefault = false;
  for (Token name = text.word("]"); !name.text.empty(); name = text.word("]")) {
    english = english || equalsUpperCased(name.text, "ENU") || equalsUpperCased(name.text, "EN");
    byDefault = byDefault || equalsUpperCased(name.text, "DEFAULT");
  }
  // A missing "]" is tolerated: the names read so far still count.
  text.check(']');
}

// What is left of a statement it does not read, up to its ";".
void skipStatement(TextScanner& text) {
  for (Token token = text.next(); !token.isEnd() && !token.is(';'); token = text.next()) {
  }
}

// After "$ifgame": "(GAME)", true when GAME is the program's game.
bool namesGame(TextScanner& text, const std::string& game) {
  if (!text.check('(')) return false;
  const Token named = text.word(")");
  bool alone = true;
  while (!text.peek().isEnd() && !text.check(')')) {
    // A second word makes the condition false, but the words up to the ")" are still consumed.
    alone = false;
    text.next();
  }
  return alone && equalsUpperCased(named.text, game);
}

}  // namespace

void LanguageStrings::read(std::string_view source) {
  TextScanner text(source);
  bool english = false, byDefault = false;  // the current section's
  while (!text.peek().isEnd()) {
    if (text.check('[')) {
      readSection(text, english, byDefault);
      continue;
    }
    bool used = english || byDefault;
    if (text.check('$')) {
      if (!text.checkName("IFGAME")) {
        skipStatement(text);
        continue;
      }
      // namesGame runs first, whatever `used` holds, because it also consumes the "(GAME)" that
      // stands before the key.
      used = namesGame(text, game_) && used;
    }
    const std::string key = upperCased(text.word("=;\"[$").text);
    if (key.empty() || !text.check('=')) {
      skipStatement(text);
      continue;
    }
    std::string value;
    bool anyString = false;
    for (Token part; text.check(TokenKind::String, part);) {
      value += engineString(part.text);  // adjacent strings are joined
      anyString = true;
    }
    if (!anyString || !text.check(';')) {
      skipStatement(text);
      continue;
    }
    // Tested only now, so that the scanner has passed the whole entry, even one that is not kept.
    if (!used) continue;
    // A section such as [enu default] stores its entries in both maps.
    if (english) english_[key] = value;
    if (byDefault) default_[key] = value;
  }
}
std::optional<std::string> LanguageStrings::find(std::string_view key) const {
  const std::string upper = upperCased(key);
  if (auto it = english_.find(upper); it != english_.end()) return it->second;
  if (auto it = default_.find(upper); it != default_.end()) return it->second;
  return std::nullopt;
}

}  // namespace veskar

#include "titles/Language.h"

#include "io/Ascii.h"

namespace veskar {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool isKeyByte(char c) {
  return isDigit(static_cast<unsigned char>(c)) || (upperAscii(c) >= 'A' && upperAscii(c) <= 'Z') || c == '_' ||
         c == '.';
}

// Reads the text byte by byte; what it does not understand it passes over.
class LanguageText {
 public:
  explicit LanguageText(std::string_view text) : text_(text) {}
  bool atEnd() const { return at_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[at_]; }
  void skip() {
    if (!atEnd()) ++at_;
  }

  // White space and comments.
  void skipBlank() {
    while (!atEnd()) {
      if (isSpace(peek())) {
        ++at_;
      } else if (text_.compare(at_, 2, "//") == 0) {
        while (!atEnd() && peek() != '\n') ++at_;
      } else if (text_.compare(at_, 2, "/*") == 0) {
        const std::size_t end = text_.find("*/", at_ + 2);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else {
        return;
      }
    }
  }
  // The bytes up to `stop` (not taken), or to the end.
  std::string_view upTo(char stop) {
    if (atEnd()) return {};
    const std::size_t end = std::min(text_.find(stop, at_), text_.size());
    const std::string_view part = text_.substr(at_, end - at_);
    at_ = end;
    return part;
  }
  std::string_view key() {
    const std::size_t start = at_;
    while (!atEnd() && isKeyByte(peek())) ++at_;
    return text_.substr(start, at_ - start);
  }
  // A quoted string after its opening quote, with \" \\ and \n.
  std::string string() {
    std::string out;
    while (!atEnd() && peek() != '"') {
      char c = text_[at_++];
      if (c == '\\' && !atEnd()) {
        const char escaped = text_[at_++];
        c = escaped == 'n' ? '\n' : escaped;
        if (escaped != 'n' && escaped != '"' && escaped != '\\') out += '\\';
      }
      out += c;
    }
    skip();  // the closing quote
    return out;
  }
  // Passes over what is left of a statement it does not read.
  void skipStatement() {
    upTo(';');
    skip();
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool namesGame(LanguageText& text, const std::string& game) {
  text.skipBlank();
  if (text.peek() != '(') return false;
  text.skip();
  std::string named(text.upTo(')'));
  text.skip();
  while (!named.empty() && isSpace(named.back())) named.pop_back();
  while (!named.empty() && isSpace(named.front())) named.erase(0, 1);
  return upperCased(named) == game;
}

}  // namespace

void LanguageStrings::read(std::string_view source) {
  LanguageText text(source);
  bool english = false, byDefault = false;  // the current section's
  for (text.skipBlank(); !text.atEnd(); text.skipBlank()) {
    if (text.peek() == '[') {
      text.skip();
      const std::string names = upperCased(text.upTo(']'));
      text.skip();
      english = byDefault = false;
      for (std::size_t at = 0; at < names.size();) {
        const std::size_t start = names.find_first_not_of(" \t\r\n", at);
        if (start == std::string::npos) break;
        const std::size_t end = std::min(names.find_first_of(" \t\r\n", start), names.size());
        const std::string name = names.substr(start, end - start);
        english = english || name == "ENU" || name == "EN";
        byDefault = byDefault || name == "DEFAULT";
        at = end;
      }
      continue;
    }
    bool used = english || byDefault;
    if (text.peek() == '$') {
      text.skip();
      if (upperCased(text.key()) != "IFGAME") {
        text.skipStatement();
        continue;
      }
      used = namesGame(text, game_) && used;
      text.skipBlank();
    }
    const std::string key = upperCased(text.key());
    text.skipBlank();
    if (key.empty() || text.peek() != '=') {
      text.skipStatement();
      continue;
    }
    text.skip();
    std::string value;
    bool anyString = false;
    for (text.skipBlank(); text.peek() == '"'; text.skipBlank()) {
      text.skip();
      value += text.string();  // adjacent strings are joined
      anyString = true;
    }
    if (text.peek() != ';' || !anyString) {
      text.skipStatement();
      continue;
    }
    text.skip();
    if (!used) continue;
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

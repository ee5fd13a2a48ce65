#include "titles/Titles.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "io/Ascii.h"
#include "io/Utf8.h"
#include "titles/InfoText.h"

namespace veskar {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isAlphanumeric(char c) {
  return isDigit(static_cast<unsigned char>(c)) || (upperAscii(c) >= 'A' && upperAscii(c) <= 'Z');
}

// "MAP01", "E1M1", "C1M1": one word of at most 8 letters and digits, a
// digit among them; or "level" with a space and a number.
bool isLevelLabel(std::string_view text) {
  if (text.size() > 6 && equalsUpperCased(text.substr(0, 6), "LEVEL ")) {
    std::string_view number = text.substr(6);
    if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
    if (number.empty()) return false;
    for (char c : number) {
      if (!isDigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
  }
  if (text.empty() || text.size() > 8) return false;
  bool digit = false;
  for (char c : text) {
    if (!isAlphanumeric(c)) return false;
    digit = digit || isDigit(static_cast<unsigned char>(c));
  }
  return digit;
}

// The string key of a level's title among the patches' strings: HUSTR_1 for
// MAP01, HUSTR_E1M1 for E1M1.
std::string stringKeyOf(const std::string& upperName) {
  if (upperName.size() > 3 && upperName.compare(0, 3, "MAP") == 0) {
    std::size_t at = 3;
    for (std::size_t i = 3; i < upperName.size(); ++i) {
      if (!isDigit(static_cast<unsigned char>(upperName[i]))) return "";
    }
    while (at + 1 < upperName.size() && upperName[at] == '0') ++at;
    return "HUSTR_" + upperName.substr(at);
  }
  if (upperName.size() == 4 && upperName[0] == 'E' && isDigit(static_cast<unsigned char>(upperName[1])) &&
      upperName[2] == 'M' && isDigit(static_cast<unsigned char>(upperName[3]))) {
    return "HUSTR_" + upperName;
  }
  return "";
}

// The tokens of a lump and of the lumps it includes, each read where its
// include stands. A lump already being read is skipped, and so is one
// included deeper than kMaxDepth (each open include holds its buffers) or
// after kMaxIncludes others.
class IncludingText {
 public:
  IncludingText(TextLump& top, bool semicolonComments, const IncludeOpener& opener)
      : semicolonComments_(semicolonComments), opener_(opener) {
    frames_.push_back({nullptr, std::make_unique<InfoText>(top.reader, top.size, semicolonComments), top.identity});
  }
  InfoToken next() {
    for (;;) {
      InfoToken token = frames_.back().text->next();
      if (token.kind != InfoTokenKind::End || frames_.size() == 1) return token;
      frames_.pop_back();
    }
  }
  void include(const std::string& path) {
    if (!opener_ || frames_.size() >= kMaxDepth || included_ >= kMaxIncludes) return;
    ++included_;
    std::optional<TextLump> opened = opener_(path);
    if (!opened) return;
    for (const Frame& frame : frames_) {
      if (frame.identity == opened->identity) return;  // an include loop
    }
    auto lump = std::make_unique<TextLump>(std::move(*opened));
    auto text = std::make_unique<InfoText>(lump->reader, lump->size, semicolonComments_);
    std::string identity = lump->identity;
    frames_.push_back({std::move(lump), std::move(text), std::move(identity)});
  }

 private:
  static constexpr std::size_t kMaxDepth = 64;
  // A file may include another more than once: a few small files could
  // otherwise be read without end.
  static constexpr int kMaxIncludes = 4096;
  int included_ = 0;
  struct Frame {
    std::unique_ptr<TextLump> lump;  // none for the lump read first, which the caller holds
    std::unique_ptr<InfoText> text;
    std::string identity;
  };
  bool semicolonComments_;
  const IncludeOpener& opener_;
  std::vector<Frame> frames_;
};

// The tokens up to the "}" that closes a block whose "{" is read.
template <class Text>
void skipBlock(Text& text) {
  for (int depth = 1; depth > 0;) {
    const InfoToken token = text.next();
    if (token.kind == InfoTokenKind::End) return;
    if (token.kind == InfoTokenKind::Open) ++depth;
    if (token.kind == InfoTokenKind::Close) --depth;
  }
}

}  // namespace

std::optional<InfoKind> infoKindOf(std::string_view upperName) {
  const std::string_view stem = upperName.substr(0, upperName.find('.'));
  if (stem == "UMAPINFO") return InfoKind::Umapinfo;
  if (stem == "ZMAPINFO") return InfoKind::Zmapinfo;
  if (stem == "MAPINFO") return InfoKind::Mapinfo;
  if (stem == "LANGUAGE") return InfoKind::Language;
  if (stem == "DECORATE") return InfoKind::Decorate;
  if (stem == "ZSCRIPT") return InfoKind::Zscript;
  return std::nullopt;
}

std::string cutTitle(std::string_view text) {
  std::string title(text);
  for (char& c : title) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  std::string_view view = title;
  while (!view.empty() && isBlank(view.front())) view.remove_prefix(1);
  const std::size_t colon = view.find(": ");
  if (colon != std::string_view::npos && isLevelLabel(view.substr(0, colon))) view = trimmed(view.substr(colon + 2));
  // At most 64 bytes; a title of valid UTF-8 is never cut inside a character.
  std::size_t size = std::min(view.size(), kMaxTitle);
  if (size < view.size() && isValidUtf8(view)) {
    while (size > 0 && (static_cast<unsigned char>(view[size]) & 0xC0) == 0x80) --size;
  }
  std::string cut(view.substr(0, size));
  return std::string(trimmed(cut));
}

void LevelTitles::read(InfoKind kind, TextLump& lump) {
  if (kind == InfoKind::Umapinfo) return readUmapinfo(lump);
  if (kind == InfoKind::Language) return language_.read(wholeText(lump));
  if (kind == InfoKind::Decorate || kind == InfoKind::Zscript) return;
  if (kind == InfoKind::Zmapinfo) anyZmapinfo_ = true;
  readMapinfo(kind, lump);
}

// MAP NAME { key = value, ...  levelname = "Title" ... }
void LevelTitles::readUmapinfo(TextLump& lump) {
  InfoText text(lump.reader, lump.size, false);
  for (InfoToken token = text.next(); token.kind != InfoTokenKind::End; token = text.next()) {
    if (token.kind == InfoTokenKind::Open) {
      skipBlock(text);
      continue;
    }
    if (token.kind != InfoTokenKind::Word || !equalsUpperCased(token.text, "MAP")) continue;
    const InfoToken name = text.next();
    if (name.kind != InfoTokenKind::Word) continue;
    if (text.next().kind != InfoTokenKind::Open) continue;
    std::optional<std::string> title;
    InfoToken previous;
    for (InfoToken t = text.next(); t.kind != InfoTokenKind::End && t.kind != InfoTokenKind::Close; t = text.next()) {
      if (t.kind == InfoTokenKind::Open) {
        skipBlock(text);
      } else if (t.kind == InfoTokenKind::Equals && previous.kind == InfoTokenKind::Word &&
                 equalsUpperCased(previous.text, "LEVELNAME")) {
        const InfoToken value = text.next();
        if (value.kind == InfoTokenKind::String) title = value.text;
        if (value.kind == InfoTokenKind::Close) break;
      }
      previous = t;
    }
    umapinfo_[upperCased(name.text)] = title;  // a later block replaces an earlier one
  }
}

// map NAME "Title", map NAME lookup "KEY", map NAME "$KEY"; then a block or
// lines of its properties, which are skipped, as is every other definition.
// include "PATH" reads the lump it names where it stands.
void LevelTitles::readMapinfo(InfoKind kind, TextLump& lump) {
  std::unordered_map<std::string, Named>& named = kind == InfoKind::Zmapinfo ? zmapinfo_ : mapinfo_;
  IncludingText text(lump, hexenForm_, includes_);
  InfoToken token = text.next();
  while (token.kind != InfoTokenKind::End) {
    if (token.kind == InfoTokenKind::Open) {
      skipBlock(text);
      token = text.next();
      continue;
    }
    if (token.kind == InfoTokenKind::Word && equalsUpperCased(token.text, "INCLUDE")) {
      token = text.next();
      if (token.kind != InfoTokenKind::String) continue;
      text.include(token.text);
      token = text.next();
      continue;
    }
    if (token.kind != InfoTokenKind::Word || !equalsUpperCased(token.text, "MAP")) {
      token = text.next();
      continue;
    }
    InfoToken name = text.next();
    if (name.kind != InfoTokenKind::Word) {
      token = name;
      continue;
    }
    std::string level = upperCased(name.text);
    if (hexenForm_ && !level.empty() && level.find_first_not_of("0123456789") == std::string::npos) {
      level.erase(0, std::min(level.find_first_not_of('0'), level.size() - 1));
      level = "MAP" + std::string(level.size() < 2 ? 1 : 0, '0') + level;
    }
    InfoToken value = text.next();
    Named title;
    if (value.kind == InfoTokenKind::Word && equalsUpperCased(value.text, "LOOKUP")) {
      value = text.next();
      title.lookup = true;
    } else if (value.kind == InfoTokenKind::String && !value.text.empty() && value.text[0] == '$') {
      value.text.erase(0, 1);
      title.lookup = true;
    }
    if (value.kind == InfoTokenKind::String) {
      title.text = value.text;
      named[level] = title;  // the last definition wins
      token = text.next();
    } else {
      token = value;
    }
  }
}

// The text of a string that a MAPINFO title looks up: the patches' string,
// else LANGUAGE's, up to its first line end.
std::string LevelTitles::lookedUp(const std::string& key, const PatchStrings& strings) const {
  if (auto string = strings.find(upperCased(key)); string != strings.end()) return string->second;
  const std::optional<std::string> text = language_.find(key);
  return text ? text->substr(0, text->find('\n')) : "";
}

std::string LevelTitles::titleOf(std::string_view levelName, const PatchStrings& strings) const {
  const std::string upper = upperCased(levelName);
  if (auto it = umapinfo_.find(upper); it != umapinfo_.end() && it->second) {
    std::string title = cutTitle(*it->second);
    if (!title.empty()) return title;
  }
  const auto& named = anyZmapinfo_ ? zmapinfo_ : mapinfo_;
  if (auto it = named.find(upper); it != named.end()) {
    std::string title = cutTitle(it->second.lookup ? lookedUp(it->second.text, strings) : it->second.text);
    if (!title.empty()) return title;
  }
  const std::string key = stringKeyOf(upper);
  if (auto string = key.empty() ? strings.end() : strings.find(key); string != strings.end()) {
    return cutTitle(string->second);
  }
  return "";
}

}  // namespace veskar

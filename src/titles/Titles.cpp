/*
 * Collects level titles from several sources and picks one for a level on request. UMAPINFO blocks
 * are parsed here, LANGUAGE text goes to the LanguageStrings member, and MAPINFO titles arrive
 * already parsed through useMapinfo. titleOf then tries the sources in turn; a UMAPINFO or MAPINFO
 * title that is empty after cutTitle counts as absent, so the next source gets its chance.
 */
#include "titles/Titles.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "io/Ascii.h"
#include "io/Utf8.h"
#include "text/Strings.h"
#include "text/TextScanner.h"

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
  // The number may carry one sign, so "Level -1" is a label; "level " followed by a sign alone or
  // by a second space is not.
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
  // Without a digit it is an ordinary word: "Hell: The Keep" stays whole, while "E1M1: Hangar"
  // loses its label.
  return digit;
}

// The string key of a level's title among the patches' strings: HUSTR_1 for
// MAP01, HUSTR_E1M1 for E1M1.
std::string stringKeyOf(const std::string& upperName) {
  // Only digits may follow "MAP", so "MAP01X" has no key. Leading zeros go but the last digit
  // stays: MAP10 gives HUSTR_10, and MAP00 gives HUSTR_0.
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
  // Only the front is trimmed before the label test. Were the end trimmed too, "MAP01: " would
  // become "MAP01:", the search for ": " would fail and the bare label would pass as a title; as
  // it is, the result is empty.
  std::string_view view = title;
  while (!view.empty() && isBlank(view.front())) view.remove_prefix(1);
  const std::size_t colon = view.find(": ");
  if (colon != std::string_view::npos && isLevelLabel(view.substr(0, colon))) view = trimmed(view.substr(colon + 2));
  // At most 64 bytes; a title of valid UTF-8 is never cut inside a character.
  std::size_t size = std::min(view.size(), kMaxTitle);
  // view[size] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut moves
  // back to the start of its character: with a two-byte character at bytes 63 and 64, size goes
  // from 64 to 63. Other text is cut at 64 bytes flat.
  if (size < view.size() && isValidUtf8(view)) {
    while (size > 0 && (static_cast<unsigned char>(view[size]) & 0xC0) == 0x80) --size;
  }
  std::string cut(view.substr(0, size));
  return std::string(trimmed(cut));
}

void LevelTitles::read(InfoKind kind, const TextLump& lump) {
  if (kind != InfoKind::Umapinfo && kind != InfoKind::Language) return;
  const TextRead read = lump.read();
  if (!read.error.empty()) return;  // a title is simply absent
  if (kind == InfoKind::Umapinfo) return readUmapinfo(read.text);
  language_.read(read.text);
}

// MAP NAME { key = value, ...  levelname = "Title" ... }
void LevelTitles::readUmapinfo(std::string_view source) {
  TextScanner text(source);
  for (Token token = text.next(); !token.isEnd(); token = text.next()) {
    if (token.is('{')) {
      text.skipBlock();
      continue;
    }
    if (!token.isName("MAP")) continue;
    const Token name = text.word("{}=,\"");
    if (name.text.empty() || !text.check('{')) continue;
    // Stays empty unless a quoted levelname is found; storing the empty value still replaces a
    // title from an earlier block of the same map.
    std::optional<std::string> title;
    Token previous;
    for (Token t = text.next(); !t.isEnd() && !t.is('}'); t = text.next()) {
      // A nested block is skipped together with its own "}", which would otherwise end the MAP
      // block early.
      if (t.is('{')) {
        text.skipBlock();
      } else if (t.is('=') && previous.isName("LEVELNAME")) {
        Token value;
        if (text.check(TokenKind::String, value)) title = plainString(value.text);
        if (text.check('}')) break;
      }
      previous = t;
    }
    umapinfo_[upperCased(name.text)] = title;  // a later block replaces an earlier one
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
  if (auto it = mapinfo_.find(upper); it != mapinfo_.end()) {
    const std::string text = it->second.lookup ? lookedUp(it->second.text, strings) : it->second.text;
    // Done before cutTitle, which turns line ends into spaces: "Hell\nKeep" gives "Hell", not
    // "Hell Keep".
    std::string title = cutTitle(std::string_view(text).substr(0, text.find('\n')));  // a line end ends it
    if (!title.empty()) return title;
  }
  const std::string key = stringKeyOf(upper);
  // An empty key means the name fits neither pattern, so no string is searched for.
  if (auto string = key.empty() ? strings.end() : strings.find(key); string != strings.end()) {
    return cutTitle(string->second);
  }
  return "";
}

}  // namespace veskar

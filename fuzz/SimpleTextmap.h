/*
 * Turns a TEXTMAP into its things, the kind of game its last namespace names and, for bad input,
 * the line of the first error. The lump is tokenized in full before parsing begins, and the token
 * list ends in exactly one End or Error token. An unclosed string or comment is therefore reported
 * only if the parser gets that far; a syntax error before it wins. One index into the list is
 * shared by the block loop and the assignment parser, so each must consume exactly its own tokens.
 */
#pragma once
// A second TEXTMAP reader, deliberately simple and slow: the whole lump in a
// string, cut into a list of tokens first, then parsed from that list, every
// word classified from its whole text. The fuzz target compares the real
// streaming reader with it: the same things, and an error on the same line.
#include <cstdint>
#include <string>
#include <vector>

namespace simpletextmap {

// The defaults are what a block leaves when it doesn't set a key: a thing without x stands at 0.
// Equality compares every field, so a new field joins the comparison by itself.
struct Thing {
  int32_t x = 0, y = 0, angle = 0;
  int16_t type = 0;
  int flags = 0;
  bool isFriend = false;
  int absent = 0;  // the games it is not in: coop, dm, class1, class2, class3 in bits 0-4
  bool operator==(const Thing&) const = default;
};

// On failure, things still holds the blocks completed before the error, and line has a meaning
// only when failed is set.
struct Result {
  std::vector<Thing> things;
  int game = 0;  // the last namespace's: 1 a Doom-format game, 2 Hexen, 0 any
  bool failed = false;
  uint32_t line = 0;
};

namespace detail {

enum Kind { Open, Close, Equals, Semi, String, Word, End, Error };

// Only String and Word tokens carry text. A string's text comes without its quotes, so the kind
// alone tells "true" in quotes from the bare word.
struct Tok {
  Kind kind;
  uint32_t line;
  std::string text;
};

inline bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline std::string lower(std::string s) {
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return s;
}

// A key or a block name: bytes of [A-Za-z0-9_], a digit first too (editors
// write their own flags as `1 = true;`).
inline bool isKeyWord(const std::string& w) {
  if (w.empty()) return false;
  for (char c : w) {
    if (!(isLetter(c) || isDigit(c) || c == '_')) return false;
  }
  return true;
}

// [+-]?([1-9][0-9]*|0[0-7]*|0[xX][0-9A-Fa-f]+); the value in `out` (capped).
inline bool integerValue(const std::string& w, bool& inRange, int64_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  if (i == w.size()) return false;
  int base = 10;
  if (w[i] == '0') {
    // A leading zero selects octal, so 010 is 8 and 08 is no integer at all; a lone 0 has no
    // digits left and stays 0.
    base = 8;
    ++i;
    if (i < w.size() && (w[i] == 'x' || w[i] == 'X')) {
      base = 16;
      if (++i == w.size()) return false;
    }
  } else if (!isDigit(w[i])) {
    return false;
  }
  int64_t value = 0;
  for (; i < w.size(); ++i) {
    const char c = w[i];
    int digit;
    if (isDigit(c)) digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    if (digit >= base) return false;
    // Growth stops once the value reaches 2^40, which is far outside 32 bits but cannot overflow
    // 64. The remaining digits are still checked, so a long number with a bad digit is malformed
    // rather than out of range.
    if (value < (int64_t{1} << 40)) value = value * base + digit;
  }
  value = negative ? -value : value;
  inRange = value >= INT32_MIN && value <= INT32_MAX;
  out = value;
  return true;
}

// [+-]?[0-9]+\.[0-9]*([eE][+-]?[0-9]+)?, rounded half away from zero.
inline bool floatValue(const std::string& w, bool& inRange, int64_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  // Digits from both sides of the point are gathered in one string, and whole remembers where the
  // point stood. The exponent then only moves that position, and no floating-point arithmetic is
  // involved.
  std::string digits;
  std::size_t whole = 0;
  while (i < w.size() && isDigit(w[i])) digits += w[i++], ++whole;
  if (whole == 0 || i == w.size() || w[i] != '.') return false;
  ++i;
  while (i < w.size() && isDigit(w[i])) digits += w[i++];
  int64_t exponent = 0;
  if (i < w.size()) {
    if (w[i] != 'e' && w[i] != 'E') return false;
    ++i;
    bool expNegative = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) expNegative = w[i++] == '-';
    if (i == w.size()) return false;
    for (; i < w.size(); ++i) {
      if (!isDigit(w[i])) return false;
      if (exponent < 1000000000) exponent = exponent * 10 + (w[i] - '0');
    }
    if (expNegative) exponent = -exponent;
  }
  // The point stands after `point` digits of `digits` without leading zeros.
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    inRange = true;
    out = 0;
    return true;
  }
  // For 0.05e1 the digits are 005 with whole 1, first 2 and exponent 1, so point is 0: the value
  // is 0.5.
  const int64_t point = static_cast<int64_t>(whole) - static_cast<int64_t>(first) + exponent;
  digits = digits.substr(first);
  // More than ten digits before the point means at least 10^10, beyond 32 bits. Ten or fewer fit
  // the 64-bit sum below.
  if (point > 10) {
    inRange = false;
    return true;
  }
  int64_t value = 0;
  for (int64_t k = 0; k < point; ++k) value = value * 10 + (k < static_cast<int64_t>(digits.size()) ? digits[k] - '0' : 0);
  // The first digit after the point decides the rounding, and the sign is applied later: 12.5
  // gives 13 and -12.5 gives -13. A negative point means a value below 0.1, which stays 0.
  if (point >= 0 && point < static_cast<int64_t>(digits.size()) && digits[point] >= '5') ++value;
  value = negative ? -value : value;
  inRange = value >= INT32_MIN && value <= INT32_MAX;
  out = value;
  return true;
}

inline std::vector<Tok> tokens(const std::string& s, bool cutShort, uint32_t lastLine) {
  std::vector<Tok> out;
  uint32_t line = 1;
  std::size_t i = 0;
  // An unclosed string or comment is blamed on the line where it opened, unless the lump was cut
  // short; then the error is at the last line present.
  auto endWith = [&](uint32_t startLine) {
    out.push_back({Error, cutShort ? lastLine : startLine, ""});
  };
  while (true) {
    while (i < s.size() && isSpace(s[i])) line += s[i++] == '\n';
    if (i == s.size()) break;
    if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const uint32_t start = line;
      std::size_t close = s.find("*/", i + 2);
      if (close == std::string::npos) {
        endWith(start);
        return out;
      }
      for (std::size_t k = i; k < close; ++k) line += s[k] == '\n';
      i = close + 2;
      continue;
    }
    const char c = s[i];
    if (c == '{' || c == '}' || c == '=' || c == ';') {
      out.push_back({c == '{' ? Open : c == '}' ? Close : c == '=' ? Equals : Semi, line, ""});
      ++i;
      continue;
    }
    if (c == '"') {
      const uint32_t start = line;
      ++i;
      bool closed = false;
      std::string text;  // without its escapes
      while (i < s.size()) {
        char d = s[i++];
        line += d == '\n';
        if (d == '"') {
          closed = true;
          break;
        }
        // The backslash is dropped and the next byte taken as it is, so an escaped quote doesn't
        // end the string. An escaped newline still counts as a line.
        if (d == '\\' && i < s.size()) {
          d = s[i++];
          line += d == '\n';
        }
        text += d;
      }
      if (!closed) {
        endWith(start);
        return out;
      }
      out.push_back({String, start, text});
      continue;
    }
    std::string word;
    while (i < s.size() && !isSpace(s[i]) && s[i] != '{' && s[i] != '}' && s[i] != '=' && s[i] != ';' && s[i] != '"') {
      // A comment ends a word even without a space before it, while a slash followed by anything
      // else is part of the word.
      if (s[i] == '/' && i + 1 < s.size() && (s[i + 1] == '/' || s[i + 1] == '*')) break;
      word += s[i++];
    }
    out.push_back({Word, line, word});
  }
  // A lump cut short never yields End, so reading it always fails, at the latest here.
  if (cutShort) out.push_back({Error, lastLine, ""});
  else out.push_back({End, line, ""});
  return out;
}

}  // namespace detail

// `lump` holds what the file holds of the lump; `cutShort` when the lump
// runs past the end of the file.
inline Result read(const std::string& lump, bool cutShort) {
  using namespace detail;
  uint32_t lastLine = 1;
  if (!lump.empty()) {
    lastLine = 1;
    for (char c : lump) lastLine += c == '\n';
    if (lump.back() == '\n') --lastLine;
  }
  const std::vector<Tok> toks = tokens(lump, cutShort, lastLine);
  std::size_t at = 0;
  Result result;
  auto fail = [&](const Tok& t) {
    result.failed = true;
    // End carries the line the tokenizer stopped on, which after a final newline is one past the
    // last, so lastLine replaces it.
    result.line = t.kind == End ? lastLine : t.line;
    return false;
  };
  auto failAt = [&](uint32_t line) {
    result.failed = true;
    result.line = line;
    return false;
  };
  // The index never moves past the final token, so repeated calls keep returning End or Error.
  auto next = [&]() -> const Tok& { return toks[at < toks.size() - 1 ? at++ : at]; };
  auto isName = [](const Tok& t) { return t.kind == Word && isKeyWord(t.text); };

  Thing thing;
  bool hasType = false;
  bool skill[4] = {};
  bool single = false, ambush = false;
  bool games[5] = {};  // coop, dm, class1, class2, class3: any value but true is not true
  // Parses the value and semicolon after an equals sign. An empty key matches no name below, so
  // callers pass one to have any word or string accepted and ignored. A bad value is reported
  // before a missing semicolon.
  auto assign = [&](const std::string& key) {
    const Tok& v = next();
    if (v.kind != Word && v.kind != String) return fail(v);
    const std::string k = lower(key);
    if (k == "skill1" || k == "skill2" || k == "skill3" || k == "skill4" || k == "single" || k == "ambush" ||
        k == "friend") {
      // A quoted value becomes empty here and fails, unlike for the game keys below, where it
      // merely counts as not true.
      const std::string b = v.kind == Word ? lower(v.text) : "";
      if (b != "true" && b != "false") return failAt(v.line);
      const bool set = b == "true";
      if (k == "single") single = set;
      else if (k == "ambush") ambush = set;
      else if (k == "friend") thing.isFriend = set;
      else skill[k[5] - '1'] = set;
    } else if (k == "coop" || k == "dm" || k == "class1" || k == "class2" || k == "class3") {
      const int game = k == "coop" ? 0 : k == "dm" ? 1 : 2 + (k[5] - '1');
      games[game] = v.kind == Word && lower(v.text) == "true";
    } else if (k == "type" || k == "angle" || k == "x" || k == "y") {
      bool inRange = false;
      int64_t value = 0;
      const bool integer = v.kind == Word && integerValue(v.text, inRange, value);
      const bool isFloat = !integer && v.kind == Word && (k == "x" || k == "y") && floatValue(v.text, inRange, value);
      if ((!integer && !isFloat) || !inRange) return failAt(v.line);
      // The type keeps its low 16 bits: 65535 becomes -1 and 70000 becomes 4464.
      if (k == "type") thing.type = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)), hasType = true;
      else if (k == "angle") thing.angle = static_cast<int32_t>(value);
      else if (k == "x") thing.x = static_cast<int32_t>(value);
      else thing.y = static_cast<int32_t>(value);
    }
    const Tok& p = next();
    return p.kind == Semi || fail(p);
  };
  while (true) {
    const Tok& name = next();
    if (name.kind == End) return result;
    if (!isName(name)) return fail(name), result;
    const bool isThing = lower(name.text) == "thing";
    const Tok& p = next();
    if (p.kind == Equals) {
      // The reference must be taken before assign advances the index; the token list no longer
      // changes, so it stays valid.
      const Tok& value = toks[at];  // what assign takes next
      if (!assign("")) return result;
      if (lower(name.text) == "namespace") {
        const std::string game = value.kind == String ? lower(value.text) : "";
        result.game = game == "doom" || game == "heretic" || game == "strife" || game == "chex" ? 1
                      : game == "hexen"                                                        ? 2
                                                                                               : 0;
      }
      continue;
    }
    if (p.kind != Open) return fail(p), result;
    // All block state is reset here, or a flag set in one thing would leak into the next.
    thing = Thing();
    hasType = false;
    skill[0] = skill[1] = skill[2] = skill[3] = single = ambush = false;
    for (bool& game : games) game = false;
    while (true) {
      const Tok& key = next();
      if (key.kind == Close) {
        if (!isThing) break;
        // A type of 0 counts as given; only a thing with no type key fails, on the line of its
        // closing brace.
        if (!hasType) return failAt(key.line), result;
        // Skills 1 and 2 share a bit, and the bit 16 is inverted: skill2 and ambush without single
        // give 1 + 8 + 16 = 25.
        thing.flags = (skill[0] || skill[1] ? 1 : 0) | (skill[2] ? 2 : 0) | (skill[3] ? 4 : 0) | (ambush ? 8 : 0) |
                      (single ? 0 : 16);
        for (int game = 0; game < 5; ++game) thing.absent |= games[game] ? 0 : 1 << game;
        result.things.push_back(thing);
        break;
      }
      if (!isName(key)) return fail(key), result;
      const Tok& eq = next();
      if (eq.kind != Equals) return fail(eq), result;
      if (!assign(isThing ? key.text : "")) return result;
    }
  }
}

}  // namespace simpletextmap

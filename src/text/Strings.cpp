/*
 * Decodes the raw bytes between a string's quotes in one pass, by either of two sets of escapes.
 * In both, a backslash that is the last byte stays as text. The helpers move or return the
 * position, so that engineString goes on after what they consumed.
 */
#include "text/Strings.h"

#include "io/Ascii.h"

namespace veskar {

std::string plainString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A pair is taken together, so the second of two backslashes cannot escape a quote after it.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
    out += text[i];
  }
  return out;
}

namespace {

// A number of at most `most` digits of `base` from `at`, which it leaves
// after them; -1 when there is no digit.
int digitsValue(std::string_view text, std::size_t& at, int base, int most) {
  int value = -1;
  for (int n = 0; n < most && at < text.size(); ++n) {
    const int digit = digitValue(static_cast<unsigned char>(text[at]), base);
    if (digit < 0) break;
    // The first digit replaces the -1 that marks "no digit".
    value = (value < 0 ? 0 : value * base) + digit;
    ++at;
  }
  return value;
}

// After "\c": past the colour it names.
std::size_t pastColour(std::string_view text, std::size_t at) {
  if (at >= text.size()) return at;
  if (text[at] != '[') return at + 1;
  const std::size_t close = text.find(']', at);
  // A bracket never closed drops the rest of the text.
  return close == std::string_view::npos ? text.size() : close + 1;
}

}  // namespace

std::string engineString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i++];
      continue;
    }
    const char c = text[i + 1];
    i += 2;
    switch (c) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case 'c': i = pastColour(text, i); break;
      case '\n': break;  // the two lines joined
      case '\r':
        if (i < text.size() && text[i] == '\n') ++i;
        break;
      case 'x': case 'X': {
        const int value = digitsValue(text, i, 16, 2);
        // With no hexadecimal digit after it, the letter itself is kept.
        out += value < 0 ? c : static_cast<char>(value);
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          // Steps back onto the first octal digit, already passed: "\101" gives 1, 8, 65, an "A".
          // The mask cuts "\777", 511, to 255.
          --i;
          out += static_cast<char>(digitsValue(text, i, 8, 3) & 0xFF);
        } else {
          out += c;
        }
        break;
    }
  }
  return out;
}

}  // namespace veskar

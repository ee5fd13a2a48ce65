#pragma once
// Letter case of the ASCII letters a to z only, and the ASCII digits and
// their values, whatever the locale: lump names and level names are bytes, not
// text of any character set.
#include <cstddef>
#include <string>
#include <string_view>

namespace veskar {

inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The value of `c` as a digit of `base` (up to 16, either case), or -1.
inline int digitValue(unsigned char c, int base) {
  int d = -1;
  if (isDigit(c)) d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

// True when `name` upper-cased equals `upper`, which is upper-case already.
inline bool equalsUpperCased(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (upperAscii(name[i]) != upper[i]) return false;
  }
  return true;
}

// True when the two are the same but for the case of a to z.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace veskar

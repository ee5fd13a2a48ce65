#pragma once
// Letter case of the ASCII letters a to z only, whatever the locale: lump
// names and level names are bytes, not text of any character set.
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

// True when `name` upper-cased equals `upper`, which is upper-case already.
inline bool equalsUpperCased(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (upperAscii(name[i]) != upper[i]) return false;
  }
  return true;
}

}  // namespace veskar

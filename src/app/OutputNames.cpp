#include "app/OutputNames.h"

#include <algorithm>
#include <string_view>

#include "io/Ascii.h"

namespace veskar {

namespace {

// A device name of Windows, in any case: such a name is no file there.
bool isDeviceName(std::string_view part) {
  const std::string upper = upperCased(part);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$") {
    return true;
  }
  if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) return false;
  // A digit, or a superscript 1, 2 or 3, which Windows reads as devices too:
  // the byte of its code page (0xB9, 0xB2, 0xB3) or its UTF-8 form.
  const std::string_view digit = std::string_view(upper).substr(3);
  auto isSuperscript = [](unsigned char c) { return c == 0xB9 || c == 0xB2 || c == 0xB3; };
  if (digit.size() == 1) return isDigit(static_cast<unsigned char>(digit[0])) || isSuperscript(digit[0]);
  return digit.size() == 2 && static_cast<unsigned char>(digit[0]) == 0xC2 && isSuperscript(digit[1]);
}

}  // namespace

std::string outputFileName(const std::string& storedLevelName, const char* extension) {
  std::string name = storedLevelName + extension;
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:<>\"|?*").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  // The part before the first ".", without the spaces and dots after it,
  // which Windows drops ("NUL " is NUL): "_" goes right after the device name.
  std::size_t stem = std::min(name.find('.'), name.size());
  while (stem > 0 && name[stem - 1] == ' ') --stem;
  if (isDeviceName(std::string_view(name).substr(0, stem))) name.replace(stem, 0, 1, '_');
  return name;
}

}  // namespace veskar

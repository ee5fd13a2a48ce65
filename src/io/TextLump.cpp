#include "io/TextLump.h"

#include <algorithm>

namespace veskar {

std::string wholeText(TextLump& lump) {
  std::string text;
  // Its size once, so that the text is never held twice while it grows; a
  // size larger than the file holds is taken as the file's.
  const uint64_t available = lump.reader.size();
  text.reserve(static_cast<std::size_t>(available != 0 ? std::min(lump.size, available) : 0));
  unsigned char block[1 << 14];
  for (uint64_t left = lump.size; left > 0;) {
    const std::size_t got = lump.reader.readSome(block, static_cast<std::size_t>(std::min<uint64_t>(left, sizeof block)));
    if (got == 0) break;
    text.append(reinterpret_cast<const char*>(block), got);
    left -= got;
  }
  return text;
}

TextLump sameLump(const TextLump& lump) {
  return TextLump{lump.reader.part(0, lump.size), lump.size, lump.identity, lump.name};
}

}  // namespace veskar

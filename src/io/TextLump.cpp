#include "io/TextLump.h"

#include <algorithm>

namespace veskar {

std::string wholeText(TextLump& lump) {
  // Its size at once, read straight into the text (a size larger than the
  // file holds is taken as the file's), then what a reader that cannot tell
  // its size has.
  const uint64_t available = lump.reader.size();
  std::string text(static_cast<std::size_t>(available != 0 ? std::min(lump.size, available) : 0), '\0');
  text.resize(lump.reader.readSome(reinterpret_cast<unsigned char*>(text.data()), text.size()));
  unsigned char block[1 << 14];
  for (uint64_t left = lump.size - text.size(); left > 0;) {
    const std::size_t got = lump.reader.readSome(block, static_cast<std::size_t>(std::min<uint64_t>(left, sizeof block)));
    if (got == 0) break;
    text.append(reinterpret_cast<const char*>(block), got);
    left -= got;
  }
  return text;
}

LumpText::LumpText(TextLump& lump) {
  if (lump.size >= kMapFrom && lump.size <= SIZE_MAX) mapped_ = lump.reader.map(static_cast<std::size_t>(lump.size));
  if (!mapped_) read_ = wholeText(lump);
}

TextLump sameLump(const TextLump& lump) {
  return TextLump{lump.reader.part(0, lump.size), lump.size, lump.identity, lump.name};
}

}  // namespace veskar

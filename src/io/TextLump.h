#pragma once
// A text lump of the input (a WAD's lump, a PK3's entry) opened for
// reading, and how the readers of MAPINFO, LANGUAGE and actor definitions
// open the lumps that an include names.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "io/ByteReader.h"
#include "io/MappedBytes.h"

namespace veskar {

struct TextLump {
  ByteReader reader;     // at its first byte
  uint64_t size = 0;     // as far as the file goes
  std::string identity;  // tells it apart from every other lump of the input
  std::string name;      // as messages name it: a PK3 entry's full name, or the lump's name
};

// Opens the lump that an include's PATH names; none when it names nothing.
using IncludeOpener = std::function<std::optional<TextLump>(std::string_view path)>;

// The lump's bytes, as far as the file goes.
std::string wholeText(TextLump& lump);

// A lump's text, mapped when it is large and the file holds it whole, else
// read into memory.
class LumpText {
 public:
  explicit LumpText(TextLump& lump);
  std::string_view view() const { return mapped_ ? mapped_.view() : std::string_view(read_); }

 private:
  MappedBytes mapped_;
  std::string read_;
};

// The same lump, read again from its first byte by a reader of its own.
TextLump sameLump(const TextLump& lump);

}  // namespace veskar

#pragma once
// A text lump of the input (a WAD's lump, a PK3's entry, a file of a mod's
// folder), read when a reader needs it, and how the readers of MAPINFO,
// LANGUAGE and actor definitions open the lumps that an include names.
// A text is read whole into memory, never mapped: a file that another
// program cuts short while the run reads it is a short read, not a signal.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/ByteReader.h"
#include "io/TextBytes.h"

namespace veskar {

// A lump's whole text, or why it cannot be read.
struct TextRead {
  TextBytes text;
  std::string error;  // the console's line, without its line end; empty when read
};

class TextSource {
 public:
  virtual ~TextSource() = default;
  virtual TextRead read() const = 0;
};

struct TextLump {
  std::string identity;  // tells it apart from every other lump of the input
  std::string name;      // as messages name it: a PK3 entry's full name, or the lump's name
  std::shared_ptr<const TextSource> source;

  TextRead read() const { return source ? source->read() : TextRead{}; }
};

// Opens the lump that an include's PATH names; none when it names nothing.
using IncludeOpener = std::function<std::optional<TextLump>(std::string_view path)>;

// `size` bytes of a file from the reader's first byte, as far as the file goes.
std::shared_ptr<const TextSource> fileText(const ByteReader& part, uint64_t size);
// Bytes held in memory.
std::shared_ptr<const TextSource> memoryText(std::string text);

// Up to `size` bytes from the reader's position, as far as the file goes,
// after the text's bytes; `each` is told of every piece as it is read.
void readUpTo(ByteReader& reader, uint64_t size, TextBytes& text,
              const std::function<void(const char*, std::size_t)>& each = {});

}  // namespace veskar

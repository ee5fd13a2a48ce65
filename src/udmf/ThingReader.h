#pragma once
// The things of a TEXTMAP lump, in the order their blocks stand, with flags
// normalised as for the binary formats. Everything else in the lump is read
// for its syntax only.
#include <cstdint>
#include <optional>

#include "io/ByteReader.h"
#include "things/MapThing.h"
#include "udmf/Tokenizer.h"

namespace veskar {

struct TextmapError {
  uint32_t line = 0;
  const char* reason = "";
};

class ThingReader : public ThingSource {
 public:
  // Reads `size` bytes from the reader's current position.
  ThingReader(ByteReader& wad, uint32_t size) : tokens_(wad, size) {}

  // The next thing; false at the end of the lump or at its first error.
  bool next(MapThing& thing) override;
  const std::optional<TextmapError>& error() const { return error_; }

 private:
  bool fail(uint32_t line, const char* reason);
  // A token where another was wanted: its own error, the end of the lump
  // (`atEnd`, at the lump's last line) or `otherwise`, at the token.
  bool unexpected(const Token& token, const char* atEnd, const char* otherwise);
  bool readAssignment(bool inThing);
  bool readBlock(bool isThing, MapThing& thing);
  bool assignThingKey();
  void finishThing(MapThing& thing) const;

  Tokenizer tokens_;
  Token key_;    // a key or block name
  Token value_;
  Token punct_;  // what follows the key or the value
  std::optional<TextmapError> error_;

  // The thing block being read.
  bool hasType_ = false;
  int32_t x_ = 0, y_ = 0, angle_ = 0, type_ = 0;
  bool skill_[4] = {};
  bool single_ = false, ambush_ = false;
};

// Reads the whole lump; the first error, if any.
std::optional<TextmapError> checkTextmap(ByteReader& wad, uint32_t size);

}  // namespace veskar

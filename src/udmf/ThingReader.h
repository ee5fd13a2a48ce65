#pragma once
// The things of a TEXTMAP lump, in the order their blocks stand, with flags
// normalised as for the binary formats. The lump is read once, as a stream:
// the things are kept (16 bytes each) until the whole lump has been checked.
// Everything else in the lump is read for its syntax only.
#include <cstdint>
#include <deque>
#include <optional>

#include "io/ByteReader.h"
#include "things/MapThing.h"

namespace veskar {

struct TextmapError {
  uint32_t line = 0;
  const char* reason = "";
};

// A thing as kept between the check and the listing.
struct KeptThing {
  int32_t x = 0, y = 0, angle = 0;
  int16_t type = 0;
  uint8_t flags = 0;  // normalised, bits 0-4
  // The games it is not in (bits 0-4), and kFriend: 16 bytes a thing.
  uint8_t marks = 0;
  static constexpr uint8_t kFriend = 0x80;
};
static_assert(sizeof(KeptThing) == 16);

// The game a TEXTMAP's namespace names: "doom", "heretic", "strife" and
// "chex" are games of the Doom map format, "hexen" the Hexen game; any other
// (or none) may be of any game.
enum class NamespaceGame { Any, Doom, Hexen };

struct TextmapThings {
  std::deque<KeptThing> things;    // without growth by doubling
  std::optional<TextmapError> error;  // the first error; then `things` is incomplete
  NamespaceGame game = NamespaceGame::Any;  // the last namespace given
};

// Reads `size` bytes from the reader's current position.
TextmapThings readTextmap(ByteReader& wad, uint32_t size);

// The kept things, in order, as the scan takes them.
class KeptThingSource {
 public:
  explicit KeptThingSource(const std::deque<KeptThing>& things) : things_(things) {}
  bool next(MapThing& thing);
  // Every thing left, each given to `each`.
  template <typename Each>
  void forEach(Each each) {
    for (MapThing thing; next(thing);) each(thing);
  }

 private:
  const std::deque<KeptThing>& things_;
  std::size_t next_ = 0;
};

}  // namespace veskar

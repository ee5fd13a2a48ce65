/*
 * Gives access to the definition tables embedded in the program, choosing Doom's or Hexen's by map
 * format. The raw bytes go to the common definitions reader, and the types found there become a
 * lookup by type number.
 */
#include "defs/BuiltinDefinitions.h"

#include <cstddef>

#include "defs/Definitions.h"

namespace veskar {

// Written by the build from data/doom and data/hexen (cmake/EmbedFile.cmake).
extern const unsigned char kBuiltin_doom[];
extern const std::size_t kBuiltin_doom_size;
extern const unsigned char kBuiltin_hexen[];
extern const std::size_t kBuiltin_hexen_size;

std::string_view builtinDefinitions(MapFormat format) {
  if (format == MapFormat::Doom) return {reinterpret_cast<const char*>(kBuiltin_doom), kBuiltin_doom_size};
  return {reinterpret_cast<const char*>(kBuiltin_hexen), kBuiltin_hexen_size};
}

namespace {

std::vector<bool> typesOf(MapFormat format) {
  DefinitionTable table;
  readDefinitions(builtinDefinitions(format), table);
  // One place for each 16-bit value: a negative type wraps, so -1 is found at 65535.
  std::vector<bool> known(65536);
  for (const ThingDef& def : table.entries) known[static_cast<uint16_t>(def.type)] = true;
  return known;
}

}  // namespace

const std::vector<bool>& typesKnownByBuiltin(MapFormat format) {
  if (format == MapFormat::Doom) {
    // Read on the first request for this format only; later calls return the same vector, so the
    // reference stays valid.
    static const std::vector<bool> doom = typesOf(MapFormat::Doom);
    return doom;
  }
  static const std::vector<bool> hexen = typesOf(MapFormat::Hexen);
  return hexen;
}

const char* builtinTableName(MapFormat format) { return format == MapFormat::Doom ? "Doom" : "Hexen"; }

}  // namespace veskar

/*
 * Gives the definitions built into the program for a map format, and the name the table goes by.
 */
#include "defs/BuiltinDefinitions.h"

#include <cstddef>

namespace veskar {

// Written by the build from data/doom and data/hexen (cmake/EmbedFile.cmake).
extern const unsigned char kBuiltin_doom[];
extern const std::size_t kBuiltin_doom_size;
extern const unsigned char kBuiltin_hexen[];
extern const std::size_t kBuiltin_hexen_size;

// The view points at the embedded bytes without a copy; their length comes from the size constant,
// as the array is declared without one.
std::string_view builtinDefinitions(MapFormat format) {
  if (format == MapFormat::Doom) return {reinterpret_cast<const char*>(kBuiltin_doom), kBuiltin_doom_size};
  return {reinterpret_cast<const char*>(kBuiltin_hexen), kBuiltin_hexen_size};
}

const char* builtinTableName(MapFormat format) { return format == MapFormat::Doom ? "Doom" : "Hexen"; }

}  // namespace veskar

// Arbitrary bytes as a TEXTMAP lump: the check and the thing reader must
// agree, whatever the bytes, and a lump cut anywhere must be reported.
#include <memory>

#include "FuzzSupport.h"
#include "io/ByteReader.h"
#include "udmf/ThingReader.h"

using namespace veskar;

namespace {

// Reads every thing; returns how many there were.
uint64_t readAll(const uint8_t* data, std::size_t size, uint32_t lumpSize, std::optional<TextmapError>& error) {
  ByteReader wad(veskarfuzz::openBytes(data, size));
  if (!wad) __builtin_trap();
  auto reader = std::make_unique<ThingReader>(wad, lumpSize);
  MapThing thing;
  uint64_t things = 0;
  while (reader->next(thing)) {
    if (thing.flags < 0 || thing.flags > 31) __builtin_trap();
    ++things;
  }
  error = reader->error();
  return things;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::optional<TextmapError> first, second;
  const auto whole = static_cast<uint32_t>(size);
  uint64_t a = readAll(data, size, whole, first);
  uint64_t b = readAll(data, size, whole, second);
  if (a != b || first.has_value() != second.has_value()) __builtin_trap();
  if (first && (first->line != second->line || first->line == 0)) __builtin_trap();
  // The same bytes as a lump that runs past the end of the file: always an
  // error, never more things.
  std::optional<TextmapError> cut;
  uint64_t c = readAll(data, size, whole + 1, cut);
  if (!cut || c > a) __builtin_trap();
  return 0;
}

// Arbitrary bytes as a TEXTMAP lump, read by the real streaming reader and by
// the simple one of SimpleTextmap.h: both must find the same things and an
// error on the same line, also when the lump runs past the end of the file.
// The first three bytes choose a filler put before the rest, so that tokens
// stand across the reader's 64 KiB buffer boundary. Every word of the input
// also checks the invariant of the numbers' fast path (udmf/Number.h).
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "SimpleTextmap.h"
#include "io/ByteReader.h"
#include "udmf/Number.h"
#include "udmf/ThingReader.h"

using namespace veskar;

namespace {

std::string lumpOf(const uint8_t* data, std::size_t size) {
  if (size < 3) return std::string(reinterpret_cast<const char*>(data), size);
  const std::size_t length = (std::size_t{data[1]} << 8 | data[2]) + (data[0] & 0x80 ? 65536 - 512 : 0);
  std::string filler;
  switch (data[0] % 4) {
    case 0: filler.assign(length, ' '); break;
    case 1:
      for (std::size_t i = 0; i < length; ++i) filler += i % 2 ? '\n' : '\r';
      break;
    case 2: filler = "/*" + std::string(length, '*') + "*/"; break;
    default: filler = "k = " + std::string(length, '0') + "1;"; break;
  }
  return filler + std::string(reinterpret_cast<const char*>(data) + 3, size - 3);
}

void compare(const std::string& lump, uint32_t lumpSize) {
  ByteReader wad(veskarfuzz::openBytes(reinterpret_cast<const uint8_t*>(lump.data()), lump.size()));
  if (!wad) __builtin_trap();
  const TextmapThings real = readTextmap(wad, lumpSize);
  const simpletextmap::Result simple = simpletextmap::read(lump, lumpSize > lump.size());
  if (real.error.has_value() != simple.failed) __builtin_trap();
  if (real.error && (real.error->line != simple.line || real.error->reason[0] == '\0')) __builtin_trap();
  if (real.error) return;  // the things read before an error are not compared
  if (real.things.size() != simple.things.size()) __builtin_trap();
  if (static_cast<int>(real.game) != simple.game) __builtin_trap();
  for (std::size_t i = 0; i < real.things.size(); ++i) {
    const KeptThing& a = real.things[i];
    const simpletextmap::Thing b{a.x, a.y, a.angle, a.type, a.flags, (a.marks & KeptThing::kFriend) != 0,
                                 a.marks & ~KeptThing::kFriend};
    if (!(b == simple.things[i])) __builtin_trap();
  }
}

// Whatever value the fast path gives a word, the NumberScanner gives it too.
void checkCommonNumbers(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == ';' || text[at] == '=')) ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != ';' && text[end] != '=') ++end;
    const std::string_view word = std::string_view(text).substr(at, std::min<std::size_t>(end - at, 64));
    at = end;
    // The fast path reads 16 bytes from the word's first, as the
    // tokenizer's buffer holds them: digits after the word here, which
    // would change its value if they were taken as part of it.
    char padded[64 + 16];
    std::memset(padded, '7', sizeof padded);
    std::memcpy(padded, word.data(), word.size());
    for (bool fraction : {false, true}) {
      int32_t fast;
      if (word.empty() || !commonNumber(std::string_view(padded, word.size()), fraction, fast)) continue;
      NumberScanner scanner;
      scanner.reset();
      scanner.feed(word.data(), word.size());
      const WordClass cls = scanner.wordClass();
      int32_t value;
      if (cls != WordClass::Integer && !(fraction && cls == WordClass::Float)) __builtin_trap();
      if (!scanner.value(value) || value != fast) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  checkCommonNumbers(std::string(reinterpret_cast<const char*>(data), size));
  const std::string lump = lumpOf(data, size);
  const auto whole = static_cast<uint32_t>(lump.size());
  compare(lump, whole);
  compare(lump, whole + 1);  // the lump runs past the end of the file
  return 0;
}

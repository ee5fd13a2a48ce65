#pragma once
// The thing listing "thingdat.txt": its head, and one line per thing with
// its index, position, angle, type, flags and marks. The columns are
// formatted from small tables and one large one, inline in the scan's loop.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/DosWriter.h"
#include "io/Format.h"
#include "things/MapThing.h"

namespace veskar {

namespace listing {

// Writes the 8 bytes of a word, its lowest byte first: a column of text
// made in a register and stored at once.
inline void storeBytes(char* out, uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(out, &word, 8);
}

// The "%3u" and the "%03u" text of every number below 1000, the bytes
// packed lowest first.
struct ThreeDigitTexts {
  uint32_t padded[1000] = {};
  uint32_t zeroed[1000] = {};
  constexpr ThreeDigitTexts() {
    for (uint32_t n = 0; n < 1000; ++n) {
      const uint32_t digits[3] = {n / 100, n / 10 % 10, n % 10};
      for (int i = 0; i < 3; ++i) {
        const uint32_t digit = '0' + digits[i];
        const bool blank = (i == 0 && n < 100) || (i == 1 && n < 10);
        padded[n] |= (blank ? uint32_t{' '} : digit) << (8 * i);
        zeroed[n] |= digit << (8 * i);
      }
    }
  }
};

}  // namespace listing

// The listing's index column: the "%6i" text of a thing's index, made from
// two three-digit texts as one word for every index below 1,000,000 (kept
// as thousands and units, counted up from one line to the next).
class IndexColumn {
 public:
  explicit IndexColumn(uint32_t first = 0) : value_(first), thousands_(first / 1000), units_(first % 1000) {}
  std::string text() const {
    char out[32];
    return std::string(out, copyTo(out));
  }
  // Writes the text to `out`, which must have room for 24 bytes; returns
  // its length.
  std::size_t copyTo(char* out) const {
    if (value_ >= 1000000) return static_cast<std::size_t>(appendField6(out, value_) - out);
    listing::storeBytes(out, word());
    return 6;
  }
  void next() {
    ++value_;
    if (++units_ == 1000) {
      units_ = 0;
      ++thousands_;
    }
  }

 private:
  static constexpr listing::ThreeDigitTexts kTexts{};
  uint64_t word() const {
    if (thousands_ == 0) return uint64_t{0x202020} | uint64_t{kTexts.padded[units_]} << 24;
    return uint64_t{kTexts.padded[thousands_]} | uint64_t{kTexts.zeroed[units_]} << 24;
  }
  uint32_t value_;
  uint32_t thousands_;
  uint32_t units_;
};

// The listing's columns are formatted from small tables and one large one,
// inline in the scan's loop.
namespace listing {

// From the flags on: the ATTRIB column (the flags' value), then " X |"
// where a bit is set and "   |" where it is not, for every value of the
// five normalised bits; 31 characters an entry.
struct FlagColumns {
  static constexpr std::size_t kLength = 31;
  char text[32][32] = {};
  constexpr FlagColumns() {
    for (int flags = 0; flags < 32; ++flags) {
      char* out = text[flags];
      for (char c : {' ', ' ', ' ', ' ', ' '}) *out++ = c;
      *out++ = ' ';
      if (flags >= 10) out[-1] = static_cast<char>('0' + flags / 10);
      *out++ = static_cast<char>('0' + flags % 10);
      for (char c : {' ', ' ', ' ', '|'}) *out++ = c;
      for (int bit = 0; bit < 5; ++bit) {
        const bool set = (flags >> bit) & 1;
        for (char c : {' ', set ? 'X' : ' ', ' ', '|'}) *out++ = c;
      }
    }
  }
};
inline constexpr FlagColumns kFlagColumns;

// Appends the "%6i" text of v, from `table` (listingFieldTable()) for the
// 16-bit values: 8 bytes are written, the 2 after the field are room.
inline char* appendField(char* out, int32_t v, const char* table) {
  if (v < -32768 || v > 32767) return appendField6(out, v);
  std::memcpy(out, table + static_cast<std::size_t>(v + 32768) * 8, 8);
  return out + 6;
}

}  // namespace listing

// The "%6i" text of every 16-bit value, 8 bytes an entry, made once (512 KiB).
const char* listingFieldTable();

// The columns after the index; returns their length. A thing the game
// leaves out (its absent bits in `leftOut`) is marked so; a multiplayer-only
// thing only in single play (`singlePlay`), whose rule leaves it out: in
// cooperative play and deathmatch it is counted like any other.
inline std::size_t formatThingColumns(char* p, const MapThing& thing, const char* table, uint8_t leftOut = 0,
                                      bool singlePlay = true) {
  char* const start = p;
  for (int32_t field : {thing.x, thing.y, thing.angle, int32_t{thing.type}}) {
    *p++ = ' ';
    p = listing::appendField(p, field, table);
  }
  std::memcpy(p, listing::kFlagColumns.text[thing.flags & kNormalisedFlags], listing::FlagColumns::kLength);
  p += listing::FlagColumns::kLength;
  if (thing.absent & leftOut) {
    std::memcpy(p, "  Left out", 10);
    p += 10;
  } else if (singlePlay && (thing.flags & kFlagMultiplayerOnly)) {
    std::memcpy(p, "  Multi", 7);
    p += 7;
  } else if (thing.isFriend) {
    std::memcpy(p, "  Friend", 8);
    p += 8;
  }
  return static_cast<std::size_t>(p - start);
}

// The listing's line for a thing, without its line end; returns its length.
inline std::size_t formatThingLine(char* out, const IndexColumn& index, const MapThing& thing, const char* table,
                                   uint8_t leftOut = 0, bool singlePlay = true) {
  const std::size_t indexLength = index.copyTo(out);
  return indexLength + formatThingColumns(out + indexLength, thing, table, leftOut, singlePlay);
}
constexpr std::size_t kThingLineMax = 112;

// The banner, the heading with the WAD path and the level argument as the
// heading shows it, and the column header.
void writeListingHead(DosWriter& listing, std::string_view wadPath, std::string_view heading);

}  // namespace veskar

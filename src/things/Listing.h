#pragma once
// The thing listing "thingdat.txt": its head, and one line per thing with
// its index, position, angle, type, flags and marks. The columns are
// formatted from small tables and one large one, inline in the scan's loop.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "io/DosWriter.h"
#include "io/Format.h"
#include "things/MapThing.h"

namespace veskar {

// The listing's index column: the "%6i" text of a thing's index, counted
// up in place from one line to the next rather than formatted anew.
class IndexColumn {
 public:
  explicit IndexColumn(uint32_t first = 0) {
    char text[24];  // what appendField6 may write
    const std::size_t length = static_cast<std::size_t>(appendField6(text, first) - text);
    start_ = kEnd - length;
    std::memcpy(text_ + start_, text, length);
  }
  std::string_view text() const { return {text_ + start_, kEnd - start_}; }
  // Copies the text to `out`, which must have room for 16 bytes more than
  // it; returns the text's length. A fixed copy: no call for every line.
  std::size_t copyTo(char* out) const {
    std::memcpy(out, text_ + start_, kEnd);
    return kEnd - start_;
  }
  void next() {
    std::size_t at = kEnd;
    while (at-- > start_) {
      if (text_[at] == '9') {
        text_[at] = '0';
        continue;
      }
      text_[at] = text_[at] == ' ' ? '1' : static_cast<char>(text_[at] + 1);
      return;
    }
    text_[--start_] = '1';  // 999999 becomes 1000000: the column widens
  }

 private:
  static constexpr std::size_t kEnd = 16;  // room for every 32-bit index
  char text_[2 * kEnd] = {};               // and for copyTo's fixed copy
  std::size_t start_;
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
// leaves out (its absent bits in `leftOut`) is marked so.
inline std::size_t formatThingColumns(char* p, const MapThing& thing, const char* table, uint8_t leftOut = 0) {
  char* const start = p;
  for (int32_t field : {thing.x, thing.y, thing.angle, int32_t{thing.type}}) {
    *p++ = ' ';
    p = listing::appendField(p, field, table);
  }
  std::memcpy(p, listing::kFlagColumns.text[thing.flags & 0x1F], listing::FlagColumns::kLength);
  p += listing::FlagColumns::kLength;
  if (thing.absent & leftOut) {
    std::memcpy(p, "  Left out", 10);
    p += 10;
  } else if (thing.flags & kFlagMultiplayerOnly) {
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
                                   uint8_t leftOut = 0) {
  const std::size_t indexLength = index.copyTo(out);
  return indexLength + formatThingColumns(out + indexLength, thing, table, leftOut);
}
constexpr std::size_t kThingLineMax = 112;

// The banner, the heading with the WAD path and the level argument as the
// heading shows it, and the column header.
void writeListingHead(DosWriter& listing, std::string_view wadPath, std::string_view heading);

}  // namespace veskar

#include "things/Things.h"

#include <cstring>
#include <new>
#include <string>

#include "io/Banner.h"
#include "io/ByteReader.h"
#include "io/Format.h"

namespace veskar {

namespace {
constexpr std::size_t kRecordsPerBlock = 1 << 16;
}

RecordSource::RecordSource(ByteReader& wad, MapFormat format, const LumpEntry& lump)
    : wad_(wad),
      format_(format),
      remaining_(lump.size / static_cast<uint32_t>(recordSize(format))),
      block_(new unsigned char[kRecordsPerBlock * recordSize(format)]) {}

bool RecordSource::refill() {
  const std::size_t size = recordSize(format_);
  const std::size_t wanted = remaining_ < kRecordsPerBlock ? remaining_ : kRecordsPerBlock;
  const std::size_t records = wad_.readSome(block_.get(), wanted * size) / size;
  // A record the file cannot hold in full ends the lump.
  remaining_ = records < wanted ? 0 : remaining_ - static_cast<uint32_t>(records);
  at_ = 0;
  end_ = records * size;
  return records > 0;
}

TypeTally::TypeTally() = default;

void TypeTally::allocate() {
  constexpr std::size_t kTypes = 65536;
  entries_.reset(static_cast<TallyEntry*>(std::calloc(kTypes, sizeof(TallyEntry))));
  slotByType_.reset(static_cast<int32_t*>(std::calloc(kTypes, sizeof(int32_t))));
  if (!entries_ || !slotByType_) throw std::bad_alloc();
}

const TallyEntry* TypeTally::find(int16_t type) const {
  if (!slotByType_) return nullptr;
  int32_t slot = slotByType_[slotOf(type)];
  return slot == 0 ? nullptr : &entries_[static_cast<std::size_t>(slot - 1)];
}

TallyEntry& TypeTally::findOrAdd(int16_t type) {
  if (!slotByType_) allocate();
  int32_t& slot = slotByType_[slotOf(type)];
  if (slot == 0) {
    entries_[static_cast<std::size_t>(count_)] = TallyEntry{type, {}};
    slot = ++count_;
  }
  return entries_[static_cast<std::size_t>(slot - 1)];
}

void TypeTally::clear() {
  for (int i = 0; i < count_; ++i) slotByType_[slotOf(entries_[static_cast<std::size_t>(i)].type)] = 0;
  count_ = 0;
}

void tallyThing(TypeTally& tally, const MapThing& thing) {
  TallyEntry& entry = tally.findOrAdd(thing.type);
  for (int group = 0; group < kSkillGroups; ++group) entry.counts[group] += (thing.flags >> group) & 1;
}

bool isTallied(const MapThing& thing) { return !(thing.flags & kFlagMultiplayerOnly) && !thing.isFriend; }

namespace {

// The listing's columns for the five normalised flag bits, for every value
// of them: " X |" where a bit is set, "   |" where it is not.
struct FlagColumns {
  char text[32][20] = {};
  constexpr FlagColumns() {
    for (int flags = 0; flags < 32; ++flags) {
      for (int bit = 0; bit < 5; ++bit) {
        const char* column = (flags >> bit) & 1 ? " X |" : "   |";
        for (int i = 0; i < 4; ++i) text[flags][bit * 4 + i] = column[i];
      }
    }
  }
};
constexpr FlagColumns kFlagColumns;

}  // namespace

namespace {

// The "%6i" text of every 16-bit value, made once, 8 bytes an entry: the
// fields of the binary formats (and most of a UDMF level's) are looked up
// rather than formatted line by line.
struct Fields16 {
  std::unique_ptr<char[]> text;
  Fields16() : text(new char[65536 * 8]) {
    for (int v = -32768; v <= 32767; ++v) appendField6(&text[static_cast<std::size_t>(v + 32768) * 8], v);
  }
};

char* appendField(char* out, int32_t v) {
  static const Fields16 fields;
  if (v < -32768 || v > 32767) return appendField6(out, v);
  std::memcpy(out, &fields.text[static_cast<std::size_t>(v + 32768) * 8], 8);  // 2 bytes beyond: room is left
  return out + 6;
}

}  // namespace

namespace {

// The columns after the index.
std::size_t formatThingColumns(char* p, const MapThing& thing) {
  char* const start = p;
  for (int32_t field : {thing.x, thing.y, thing.angle, int32_t{thing.type}, int32_t{thing.flags}}) {
    *p++ = ' ';
    p = appendField(p, field);
  }
  std::memcpy(p, "   |", 4);
  std::memcpy(p + 4, kFlagColumns.text[thing.flags & 0x1F], 20);
  p += 24;
  if (thing.flags & kFlagMultiplayerOnly) {
    std::memcpy(p, "  Multi", 7);
    p += 7;
  } else if (thing.isFriend) {
    std::memcpy(p, "  Friend", 8);
    p += 8;
  }
  return static_cast<std::size_t>(p - start);
}

}  // namespace

std::size_t formatThingLine(char* out, const IndexColumn& index, const MapThing& thing) {
  const std::size_t indexLength = index.copyTo(out);
  return indexLength + formatThingColumns(out + indexLength, thing);
}

std::size_t formatThingLine(char* out, uint32_t index, const MapThing& thing) {
  const std::size_t indexLength = static_cast<std::size_t>(appendField6(out, index) - out);
  return indexLength + formatThingColumns(out + indexLength, thing);
}

void writeListingHead(DosWriter& listing, std::string_view wadPath, std::string_view levelArgument) {
  listing.write(kBanner);
  listing.write("\n\nThing analysis of ");
  listing.write(wadPath);
  listing.write("  Level: ");
  listing.write(levelArgument);
  listing.write("\n\n");
  listing.write("       XCOORD YCOORD  ANGLE   TYPE ATTRIB   |1+2| 3 | 4 | D | M |\n");
}

}  // namespace veskar

#include "things/Things.h"

#include <cstring>
#include <new>
#include <string>

#include "io/Banner.h"
#include "io/ByteReader.h"
#include "io/Format.h"

namespace veskar {

int16_t normaliseFlags(MapFormat format, uint16_t rawFlags) {
  if (format == MapFormat::Doom) return static_cast<int16_t>(rawFlags & 0x001F);
  constexpr uint16_t kHexenSinglePlayer = 0x0100;
  int16_t flags = static_cast<int16_t>(rawFlags & 0x000F);
  if (!(rawFlags & kHexenSinglePlayer)) flags |= kFlagMultiplayerOnly;
  return flags;
}

bool isFriendFlag(MapFormat format, uint16_t rawFlags) {
  if (format == MapFormat::Hexen) return rawFlags & 0x2000;
  constexpr uint16_t kDoomFriend = 0x0080;
  constexpr uint16_t kDoomGuard = 0x0100;
  return (rawFlags & kDoomFriend) && !(rawFlags & kDoomGuard);
}

namespace {

// Field offsets of a THINGS record, little-endian 16-bit fields.
struct RecordLayout {
  std::size_t x, y, angle, type, flags;
};
constexpr RecordLayout kDoomLayout{0, 2, 4, 6, 8};
// Hexen records lead with a thing id and carry a height after y; a special
// and its five arguments follow the flags.
constexpr RecordLayout kHexenLayout{2, 4, 8, 10, 12};

}  // namespace

MapThing decodeMapThing(MapFormat format, const unsigned char* record) {
  const RecordLayout& layout = format == MapFormat::Doom ? kDoomLayout : kHexenLayout;
  MapThing thing;
  thing.x = readLeInt16(record + layout.x);
  thing.y = readLeInt16(record + layout.y);
  thing.angle = readLeInt16(record + layout.angle);
  thing.type = readLeInt16(record + layout.type);
  const uint16_t rawFlags = readLe16(record + layout.flags);
  thing.flags = normaliseFlags(format, rawFlags);
  thing.isFriend = isFriendFlag(format, rawFlags);
  return thing;
}

bool readMapThing(ByteReader& wad, MapFormat format, MapThing& thing) {
  unsigned char record[20];
  if (!wad.read(record, recordSize(format))) return false;
  thing = decodeMapThing(format, record);
  return true;
}

bool RecordSource::next(MapThing& thing) {
  if (remaining_ == 0 || !readMapThing(wad_, format_, thing)) return false;
  --remaining_;
  return true;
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

std::size_t formatThingLine(char* out, uint32_t index, const MapThing& thing) {
  char* p = appendField6(out, index);
  for (int32_t field : {thing.x, thing.y, thing.angle, int32_t{thing.type}, int32_t{thing.flags}}) {
    *p++ = ' ';
    p = appendField6(p, field);
  }
  std::memcpy(p, "   |", 4);
  p += 4;
  for (int bit = 0; bit < 5; ++bit) {
    std::memcpy(p, (thing.flags >> bit) & 1 ? " X |" : "   |", 4);
    p += 4;
  }
  const char* mark = thing.flags & kFlagMultiplayerOnly ? "  Multi" : thing.isFriend ? "  Friend" : "";
  const std::size_t markLength = std::strlen(mark);
  std::memcpy(p, mark, markLength);
  return static_cast<std::size_t>(p + markLength - out);
}

namespace {

void writeListingHead(DosWriter& listing, std::string_view wadPath, std::string_view levelArgument) {
  listing.write(kBanner);
  listing.write("\n\nThing analysis of ");
  listing.write(wadPath);
  listing.write("  Level: ");
  listing.write(levelArgument);
  listing.write("\n\n");
  listing.write("       XCOORD YCOORD  ANGLE   TYPE ATTRIB   |1+2| 3 | 4 | D | M |\n");
}

}  // namespace

bool scanThings(ThingSource& things, DosWriter& listing, std::string_view wadPath,
                std::string_view levelArgument, TypeTally& tally) {
  writeListingHead(listing, wadPath, levelArgument);
  MapThing thing;
  for (uint32_t index = 0; !listing.failed() && things.next(thing); ++index) {
    listing.endLine(formatThingLine(listing.lineSpace(kThingLineMax), index, thing));
    if (isTallied(thing)) tallyThing(tally, thing);
  }
  return !listing.failed();
}

}  // namespace veskar

/*
 * Packs WAD bytes and takes them apart again, in memory. A WadBuilder only gathers entries;
 * positions are worked out in build(), which puts lump data after the header and the directory
 * behind it. readLumps goes the other way, and splitLevels and convertToUdmf join the two: they
 * read a WAD, recognise a level by the name of the lump after its marker, and feed new builders.
 * textmapOf picks things apart at the offsets where doomThing and hexenThing put the fields, so
 * those record layouts have to change together.
 */
#include "support/WadBuilder.h"

#include <set>

namespace veskartest {

// Low byte first: 0x1234 becomes the bytes 34 12. The braces make a string of exactly two
// characters, so a zero byte is kept.
std::string le16(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16)); }

// The casts keep the two's complement bits of negative values: x = -512 is 0xFE00, written as 00
// FE. textmapOf casts back to int16_t to recover the sign.
std::string doomThing(int16_t x, int16_t y, int16_t angle, int16_t type, uint16_t flags) {
  return le16(static_cast<uint16_t>(x)) + le16(static_cast<uint16_t>(y)) +
         le16(static_cast<uint16_t>(angle)) + le16(static_cast<uint16_t>(type)) + le16(flags);
}

// The record is id, x, y, height, angle, type and flags at two bytes apiece, then one byte of
// special and five of arguments. The explicit length 6 fixes that tail, so the record stays 20
// bytes long.
std::string hexenThing(int16_t x, int16_t y, int16_t angle, int16_t type, uint16_t flags) {
  return le16(0x1234) + le16(static_cast<uint16_t>(x)) + le16(static_cast<uint16_t>(y)) +
         le16(0x0040) + le16(static_cast<uint16_t>(angle)) + le16(static_cast<uint16_t>(type)) +
         le16(flags) + std::string("\x50\x01\x02\x03\x04\x05", 6);
}

WadBuilder& WadBuilder::lump(const std::string& name, const std::string& data) {
  entries_.push_back({name, data, std::nullopt, static_cast<uint32_t>(data.size())});
  return *this;
}

// The empty data adds nothing to the file, so lumps added later keep their computed positions
// whatever is claimed here.
WadBuilder& WadBuilder::entry(const std::string& name, uint32_t filePosition, uint32_t size) {
  entries_.push_back({name, "", filePosition, size});
  return *this;
}

WadBuilder& WadBuilder::behaviorIf(bool hexen) { return hexen ? lump("BEHAVIOR") : *this; }

WadBuilder& WadBuilder::lumpCount(uint32_t count) {
  lumpCount_ = count;
  return *this;
}

WadBuilder& WadBuilder::directoryOffset(uint32_t offset) {
  directoryOffset_ = offset;
  return *this;
}

std::string WadBuilder::build() const {
  std::string data;
  std::string directory;
  for (const Entry& e : entries_) {
    // 12 is the header's length: four bytes of magic, the count and the directory offset. The
    // position has to be taken before this entry's data is appended: after a first lump of 5 bytes
    // at 12, the second starts at 17.
    uint32_t position = e.filePosition.value_or(static_cast<uint32_t>(12 + data.size()));
    data += e.data;
    // Cut or zero-padded to eight bytes, which keeps a directory entry at the 16 bytes readLumps
    // steps by. A name of eight characters has no terminating zero.
    std::string name = e.name.substr(0, 8);
    name.resize(8, '\0');
    directory += le32(position) + le32(e.size) + name;
  }
  // Values set by hand change the header alone; the directory is still written whole, right behind
  // the data.
  uint32_t count = lumpCount_.value_or(static_cast<uint32_t>(entries_.size()));
  uint32_t offset = directoryOffset_.value_or(static_cast<uint32_t>(12 + data.size()));
  return "PWAD" + le32(count) + le32(offset) + data + directory;
}

namespace {

// Without the unsigned char casts, a byte such as 0xFF could widen to -1 and overwrite the other
// half of the result.
uint16_t le16At(const std::string& bytes, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

uint32_t le32At(const std::string& bytes, std::size_t at) {
  return le16At(bytes, at) | (static_cast<uint32_t>(le16At(bytes, at + 2)) << 16);
}

// Rooms are 192 units wide on a 256-unit grid, 64 to a row: room 65 starts at x = 256, y = 256 and
// owns vertices 260 to 263. UDMF refers to blocks by their order in the text, so rooms must be
// added from 0 upwards without gaps for room * 4 to hit the right ones.
void addRoom(std::string& out, int room) {
  const int x = (room % 64) * 256, y = (room / 64) * 256;
  const int v = room * 4;
  for (int corner = 0; corner < 4; ++corner) {
    out += "vertex // " + std::to_string(v + corner) + "\n{\nx = " +
           std::to_string(x + (corner == 1 || corner == 2 ? 192 : 0)) + ".000;\ny = " +
           std::to_string(y + (corner >= 2 ? 192 : 0)) + ".000;\n}\n\n";
  }
  for (int side = 0; side < 4; ++side) {
    out += "linedef // " + std::to_string(v + side) + "\n{\nv1 = " + std::to_string(v + side) +
           ";\nv2 = " + std::to_string(v + (side + 1) % 4) + ";\nsidefront = " + std::to_string(v + side) +
           ";\nblocking = true;\n}\n\n";
    out += "sidedef // " + std::to_string(v + side) + "\n{\nsector = " + std::to_string(room) +
           ";\ntexturemiddle = \"STARTAN2\";\n}\n\n";
  }
  out += "sector // " + std::to_string(room) +
         "\n{\nheightfloor = 0;\nheightceiling = 128;\ntexturefloor = \"FLOOR4_8\";\n"
         "textureceiling = \"CEIL3_5\";\nlightlevel = 192;\n}\n\n";
}

}  // namespace

std::string textmapOf(const std::string& things, bool hexen) {
  const std::size_t size = hexen ? 20 : 10;
  // Division drops an incomplete record at the end. The loop below rounds up instead: 64 things
  // get one room, 65 get two, and none get no room.
  const std::size_t count = things.size() / size;
  std::string out = hexen ? "namespace = \"hexen\";\n\n" : "namespace = \"doom\";\n\n";
  for (std::size_t room = 0; room * 64 < count; ++room) addRoom(out, static_cast<int>(room));
  for (std::size_t i = 0; i < count; ++i) {
    // Skipping the Hexen id lines up x and y for both formats. Hexen's height then pushes angle,
    // type and flags two bytes further than in a Doom record.
    const std::size_t at = i * size + (hexen ? 2 : 0);
    const auto x = static_cast<int16_t>(le16At(things, at));
    const auto y = static_cast<int16_t>(le16At(things, at + 2));
    const auto angle = static_cast<int16_t>(le16At(things, at + (hexen ? 6 : 4)));
    const auto type = static_cast<int16_t>(le16At(things, at + (hexen ? 8 : 6)));
    const uint16_t flags = le16At(things, at + (hexen ? 10 : 8));
    // The two bits have opposite senses: Doom flags 0x17 contain 0x10 and give no single, while
    // Hexen flags 0x0107 contain 0x0100 and do.
    const bool single = hexen ? (flags & 0x0100) != 0 : (flags & 0x0010) == 0;
    out += "thing // " + std::to_string(i) + "\n{\n";
    if (hexen) out += "id = " + std::to_string(le16At(things, i * size)) + ";\n";
    out += "x = " + std::to_string(x) + ".000;\ny = " + std::to_string(y) + ".000;\n";
    if (hexen) out += "height = " + std::to_string(static_cast<int16_t>(le16At(things, at + 4))) + ".000;\n";
    out += "angle = " + std::to_string(angle) + ";\ntype = " + std::to_string(type) + ";\n";
    // As editors do, only the flags that are set; a false one is left out.
    if (flags & 1) out += "skill1 = true;\nskill2 = true;\n";
    if (flags & 2) out += "skill3 = true;\n";
    if (flags & 4) out += "skill4 = true;\nskill5 = true;\n";
    if (flags & 8) out += "ambush = true;\n";
    if (single) out += "single = true;\n";
    // The games it is in: the Hexen format's bits, the Doom format's "not
    // in" bits of later engines (unless the guard bit is set).
    const bool guard = !hexen && (flags & 0x0100);
    // Doom flags 0x47 lack the guard bit and have 0x40 set, so coop is left out and dm is written.
    // In Hexen 0x0100 means single play, which is why the guard is tested for Doom things alone.
    const bool coop = hexen ? (flags & 0x0200) != 0 : guard || !(flags & 0x0040);
    const bool dm = hexen ? (flags & 0x0400) != 0 : guard || !(flags & 0x0020);
    if (coop) out += "coop = true;\n";
    if (dm) out += "dm = true;\n";
    if (hexen) {
      for (int c = 0; c < 3; ++c) {
        if (flags & (0x0020 << c)) out += "class" + std::to_string(c + 1) + " = true;\n";
      }
    }
    if (hexen) out += "special = " + std::to_string(static_cast<unsigned char>(things[i * size + 14])) + ";\n";
    out += "}\n\n";
  }
  return out;
}

namespace {

// Marks where a binary level ends: the first lump whose name is not here belongs to something
// else.
const std::set<std::string> kMapLumps = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",     "SSECTORS",
                                         "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPTS"};

}  // namespace

std::vector<Lump> readLumps(const std::string& wad) {
  const uint32_t count = le32At(wad, 4);
  const uint32_t directory = le32At(wad, 8);
  std::vector<Lump> lumps;
  for (uint32_t i = 0; i < count; ++i) {
    const std::size_t at = directory + 16 * static_cast<std::size_t>(i);
    std::string name = wad.substr(at + 8, 8);
    // When all eight bytes are used, find returns npos and substr keeps the full name.
    name = name.substr(0, name.find('\0'));
    lumps.push_back({name, wad.substr(le32At(wad, at), le32At(wad, at + 4))});
  }
  return lumps;
}

SplitWad splitLevels(const std::string& wad) {
  const std::vector<Lump> lumps = readLumps(wad);
  SplitWad split;
  WadBuilder rest;
  for (std::size_t i = 0; i < lumps.size(); ++i) {
    const bool binary = i + 1 < lumps.size() && lumps[i + 1].name == "THINGS";
    const bool udmf = i + 1 < lumps.size() && lumps[i + 1].name == "TEXTMAP";
    if (!binary && !udmf) {
      rest.lump(lumps[i].name, lumps[i].data);
      continue;
    }
    const std::string marker = lumps[i].name;
    WadBuilder level;
    level.lump(marker, lumps[i].data);
    // A binary level runs while the names are known map lumps. A UDMF level takes whatever
    // follows, up to and including ENDMAP, or to the end of the WAD if there is none. The index is
    // left on the last lump taken, so the outer loop goes on right after the level.
    for (bool ended = false; !ended && i + 1 < lumps.size() && (udmf || kMapLumps.count(lumps[i + 1].name));) {
      ++i;
      level.lump(lumps[i].name, lumps[i].data);
      ended = udmf && lumps[i].name == "ENDMAP";
    }
    split.levels.push_back({marker, level.build()});
  }
  split.rest = rest.build();
  return split;
}

// One `hexen` value serves the whole WAD, so its binary levels must share a format. UDMF levels
// pass through unchanged, since TEXTMAP and not THINGS follows their marker; a converted marker
// loses any data it held.
std::string convertToUdmf(const std::string& wad, bool hexen) {
  const std::vector<Lump> lumps = readLumps(wad);
  WadBuilder out;
  for (std::size_t i = 0; i < lumps.size(); ++i) {
    if (i + 1 < lumps.size() && lumps[i + 1].name == "THINGS") {
      out.lump(lumps[i].name).lump("TEXTMAP", textmapOf(lumps[i + 1].data, hexen)).lump("ENDMAP");
      while (i + 1 < lumps.size() && kMapLumps.count(lumps[i + 1].name)) ++i;
      continue;
    }
    out.lump(lumps[i].name, lumps[i].data);
  }
  return out.build();
}

}  // namespace veskartest

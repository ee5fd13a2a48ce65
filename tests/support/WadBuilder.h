#pragma once
// Builds WAD files in memory for fixtures: lumps in order, then the
// directory; header fields and entries can be set by hand to damage a file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veskartest {

std::string le16(uint16_t v);
std::string le32(uint32_t v);

// One Doom-format thing record (10 bytes).
std::string doomThing(int16_t x, int16_t y, int16_t angle, int16_t type, uint16_t flags);
// One Hexen-format thing record (20 bytes); id, height, special and its
// arguments are filled with recognisable values the scan must ignore.
std::string hexenThing(int16_t x, int16_t y, int16_t angle, int16_t type, uint16_t flags);

// A TEXTMAP holding the things of a binary THINGS lump, converted the usual
// way (easy -> skill1 and skill2, medium -> skill3, hard -> skill4 and
// skill5, ambush -> ambush, not multiplayer-only -> single), written as an
// editor writes it: namespace, then a small room of vertices, lines, sides
// and a sector for every 64 things, then the things, coordinates as floats
// and only the flags that are set (the games it is in among them: coop and
// dm, and in Hexen each class).
std::string textmapOf(const std::string& things, bool hexen);

// The WAD with every binary level (an entry directly followed by THINGS)
// rewritten as a UDMF level: its marker, TEXTMAP with the same things, and
// ENDMAP; every other lump stays as it is.
std::string convertToUdmf(const std::string& wad, bool hexen);

struct Lump {
  std::string name;  // up to its first zero byte
  std::string data;
};

// The lumps of a whole WAD, in directory order.
std::vector<Lump> readLumps(const std::string& wad);

// A WAD's levels (each entry directly followed by THINGS or TEXTMAP, with the
// map lumps after it) each as a WAD of its own, named by its marker, and the
// other lumps as one more WAD.
struct SplitWad {
  std::vector<Lump> levels;
  std::string rest;
};
SplitWad splitLevels(const std::string& wad);

class WadBuilder {
 public:
  // A lump with data; the name is stored as given, up to 8 bytes.
  WadBuilder& lump(const std::string& name, const std::string& data = "");
  // A directory entry with its position and size set by hand (no data).
  WadBuilder& entry(const std::string& name, uint32_t filePosition, uint32_t size);
  // The BEHAVIOR lump of a Hexen-format level, when `hexen`: it tells the
  // programs the level's format.
  WadBuilder& behaviorIf(bool hexen);
  WadBuilder& lumpCount(uint32_t count);
  WadBuilder& directoryOffset(uint32_t offset);

  std::string build() const;

 private:
  struct Entry {
    std::string name;
    std::string data;
    std::optional<uint32_t> filePosition;
    uint32_t size = 0;
  };
  std::vector<Entry> entries_;
  std::optional<uint32_t> lumpCount_;
  std::optional<uint32_t> directoryOffset_;
};

}  // namespace veskartest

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

class WadBuilder {
 public:
  // A lump with data; the name is stored as given, up to 8 bytes.
  WadBuilder& lump(const std::string& name, const std::string& data = "");
  // A directory entry with its position and size set by hand (no data).
  WadBuilder& entry(const std::string& name, uint32_t filePosition, uint32_t size);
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

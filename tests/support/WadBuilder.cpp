#include "support/WadBuilder.h"

namespace veskartest {

std::string le16(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16)); }

std::string doomThing(int16_t x, int16_t y, int16_t angle, int16_t type, uint16_t flags) {
  return le16(static_cast<uint16_t>(x)) + le16(static_cast<uint16_t>(y)) +
         le16(static_cast<uint16_t>(angle)) + le16(static_cast<uint16_t>(type)) + le16(flags);
}

std::string hexenThing(int16_t x, int16_t y, int16_t angle, int16_t type, uint16_t flags) {
  return le16(0x1234) + le16(static_cast<uint16_t>(x)) + le16(static_cast<uint16_t>(y)) +
         le16(0x0040) + le16(static_cast<uint16_t>(angle)) + le16(static_cast<uint16_t>(type)) +
         le16(flags) + std::string("\x50\x01\x02\x03\x04\x05", 6);
}

WadBuilder& WadBuilder::lump(const std::string& name, const std::string& data) {
  entries_.push_back({name, data, std::nullopt, static_cast<uint32_t>(data.size())});
  return *this;
}

WadBuilder& WadBuilder::entry(const std::string& name, uint32_t filePosition, uint32_t size) {
  entries_.push_back({name, "", filePosition, size});
  return *this;
}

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
    uint32_t position = e.filePosition.value_or(static_cast<uint32_t>(12 + data.size()));
    data += e.data;
    std::string name = e.name.substr(0, 8);
    name.resize(8, '\0');
    directory += le32(position) + le32(e.size) + name;
  }
  uint32_t count = lumpCount_.value_or(static_cast<uint32_t>(entries_.size()));
  uint32_t offset = directoryOffset_.value_or(static_cast<uint32_t>(12 + data.size()));
  return "PWAD" + le32(count) + le32(offset) + data + directory;
}

}  // namespace veskartest

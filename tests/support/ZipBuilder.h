#pragma once
// Builds ZIP archives (PK3 files) in memory for fixtures, deflating with
// zlib: entries stored or deflated, with ZIP64 fields or a data descriptor
// on request, and fields that can be set by hand to damage an archive.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veskartest {

// The raw deflate stream (no zlib or gzip wrapper) of the bytes.
std::string deflateRaw(const std::string& data, int level = 6, int strategy = 0);

struct ZipEntryOptions {
  bool deflated = true;
  bool precompressed = false;   // the data is the entry's compressed bytes, written as they are
  int level = 6;
  bool zip64 = false;           // sizes and offset in a ZIP64 extra field, 0xFFFFFFFF in their places
  bool dataDescriptor = false;  // the local header's CRC-32 and sizes zero, a descriptor after the data
  uint16_t flags = 0;           // more flag bits (1: encrypted)
  std::optional<uint16_t> method;          // the method the central directory names
  std::optional<uint32_t> crc32;           // the CRC-32 it names
  std::optional<uint64_t> size;            // the uncompressed size it names
  std::optional<uint64_t> compressedSize;  // the compressed size it names
  std::optional<uint32_t> localHeaderOffset;  // where it says the local header is
};

class ZipBuilder {
 public:
  ZipBuilder& entry(const std::string& name, const std::string& data, ZipEntryOptions options = {});
  ZipBuilder& folder(const std::string& name);
  // A ZIP64 end record and its locator; the end record's fields 0xFFFF and 0xFFFFFFFF.
  ZipBuilder& zip64End();
  // The central directory's offset and its number of entries as the end
  // record names them.
  ZipBuilder& directoryOffset(uint32_t offset);
  ZipBuilder& entryCount(uint16_t count);
  ZipBuilder& diskNumber(uint16_t disk);
  std::string build() const;

 private:
  struct Entry {
    std::string name;
    std::string data;
    ZipEntryOptions options;
  };
  std::vector<Entry> entries_;
  bool zip64End_ = false;
  std::optional<uint32_t> directoryOffset_;
  std::optional<uint16_t> entryCount_;
  uint16_t disk_ = 0;
};

}  // namespace veskartest

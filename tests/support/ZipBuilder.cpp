/*
 * Assembles ZIP archives in memory. Entries are kept in the order they were added, and build()
 * makes one pass over them, appending local headers and data to the output while the central
 * directory grows in a second string, to be appended after the last entry and followed by the end
 * records. Sizes, checksums, methods and offsets set by hand change what the headers claim, not
 * the bytes written or where they lie, so an archive can be made to contradict itself.
 */
#include "support/ZipBuilder.h"

#include <zlib.h>

#include <stdexcept>

#include "support/WadBuilder.h"

namespace veskartest {

namespace {

std::string le64(uint64_t v) { return le32(static_cast<uint32_t>(v)) + le32(static_cast<uint32_t>(v >> 32)); }

uint32_t crcOf(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

}  // namespace

// Negative window bits ask zlib for a stream without header or trailer, as ZIP entries need. The
// buffer is sized from deflateBound so that a single Z_FINISH call can complete; any result but
// Z_STREAM_END throws. The spare room is cut off afterwards.
std::string deflateRaw(const std::string& data, int level, int strategy) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

ZipBuilder& ZipBuilder::entry(const std::string& name, const std::string& data, ZipEntryOptions options) {
  entries_.push_back({name, data, options});
  return *this;
}

// The name is stored as given, so the trailing slash that marks a folder in a ZIP has to come from
// the caller.
ZipBuilder& ZipBuilder::folder(const std::string& name) {
  ZipEntryOptions stored;
  stored.deflated = false;
  return entry(name, "", stored);
}

ZipBuilder& ZipBuilder::zip64End() {
  zip64End_ = true;
  return *this;
}

ZipBuilder& ZipBuilder::directoryOffset(uint32_t offset) {
  directoryOffset_ = offset;
  return *this;
}

ZipBuilder& ZipBuilder::entryCount(uint16_t count) {
  entryCount_ = count;
  return *this;
}

ZipBuilder& ZipBuilder::diskNumber(uint16_t disk) {
  disk_ = disk;
  return *this;
}

std::string ZipBuilder::build() const {
  std::string out;
  std::string directory;
  for (const Entry& e : entries_) {
    const ZipEntryOptions& o = e.options;
    // Precompressed data is written untouched but still gets method 8. CRC-32 and uncompressed
    // size are then computed from the compressed bytes unless the options supply them.
    const std::string stored = o.deflated && !o.precompressed ? deflateRaw(e.data, o.level) : e.data;
    const uint16_t method = o.method.value_or(o.deflated ? 8 : 0);
    const uint16_t flags = static_cast<uint16_t>(o.flags | (o.dataDescriptor ? 0x0008 : 0));
    const uint32_t crc = o.crc32.value_or(crcOf(e.data));
    const uint64_t size = o.size.value_or(e.data.size());
    const uint64_t compressed = o.compressedSize.value_or(stored.size());
    // Taken before the local header is appended, so it points at that header.
    const uint64_t offset = out.size();
    std::string extra;
    // 24 is the length of the three 8-byte values that follow. Both headers carry this same field.
    if (o.zip64) extra = le16(0x0001) + le16(24) + le64(size) + le64(compressed) + le64(offset);
    const auto field32 = [&](uint64_t v) { return o.zip64 ? le32(0xFFFFFFFFu) : le32(static_cast<uint32_t>(v)); };
    // The local header: what the central directory says, or zeros with a
    // data descriptor.
    out += "PK\x03\x04" + le16(20) + le16(flags) + le16(method) + le16(0) + le16(0x2821);
    // The real values follow the data in the descriptor; the central directory holds them either
    // way.
    out += o.dataDescriptor ? le32(0) + le32(0) + le32(0) : le32(crc) + field32(compressed) + field32(size);
    out += le16(static_cast<uint16_t>(e.name.size())) + le16(static_cast<uint16_t>(extra.size())) + e.name + extra;
    out += stored;
    if (o.dataDescriptor) out += "PK\x07\x08" + le32(crc) + le32(static_cast<uint32_t>(compressed)) +
                                 le32(static_cast<uint32_t>(size));
    directory += "PK\x01\x02" + le16(0x031E) + le16(20) + le16(flags) + le16(method) + le16(0) + le16(0x2821) +
                 le32(crc) + field32(compressed) + field32(size) + le16(static_cast<uint16_t>(e.name.size())) +
                 le16(static_cast<uint16_t>(extra.size())) + le16(0) + le16(0) + le16(0) + le32(0) +
                 (o.localHeaderOffset ? le32(*o.localHeaderOffset) : field32(offset)) +
                 e.name + extra;
  }
  const uint64_t directoryStart = out.size();
  out += directory;
  const uint16_t count = entryCount_.value_or(static_cast<uint16_t>(entries_.size()));
  // This branch returns early, so entryCount and directoryOffset have no effect on such an
  // archive; the disk number goes into the ZIP64 record.
  if (zip64End_) {
    const uint64_t endStart = out.size();
    // 44 counts the bytes after the length field itself: 2 + 2 + 4 + 4 and four values of 8. The
    // locator below needs endStart, the position where this record begins.
    out += "PK\x06\x06" + le64(44) + le16(0x031E) + le16(45) + le32(disk_) + le32(0) + le64(entries_.size()) +
           le64(entries_.size()) + le64(directory.size()) + le64(directoryStart);
    out += "PK\x06\x07" + le32(0) + le64(endStart) + le32(1);
    out += "PK\x05\x06" + le16(0xFFFF) + le16(0xFFFF) + le16(0xFFFF) + le16(0xFFFF) + le32(0xFFFFFFFFu) +
           le32(0xFFFFFFFFu) + le16(0);
    return out;
  }
  out += "PK\x05\x06" + le16(disk_) + le16(0) + le16(count) + le16(count) +
         le32(static_cast<uint32_t>(directory.size())) +
         le32(directoryOffset_.value_or(static_cast<uint32_t>(directoryStart))) + le16(0);
  return out;
}

}  // namespace veskartest

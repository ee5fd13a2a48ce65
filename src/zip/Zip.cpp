#include "zip/Zip.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "inflate/Inflate.h"
#include "io/Format.h"
#include "io/ScratchFile.h"
#include "io/TextLump.h"
#include "zip/Crc32.h"

namespace veskar {

namespace {

// The records' signatures and field offsets, little-endian.
constexpr unsigned char kEndSignature[4] = {'P', 'K', 5, 6};
constexpr unsigned char kZip64LocatorSignature[4] = {'P', 'K', 6, 7};
constexpr unsigned char kZip64EndSignature[4] = {'P', 'K', 6, 6};
constexpr unsigned char kEntrySignature[4] = {'P', 'K', 1, 2};
constexpr unsigned char kLocalSignature[4] = {'P', 'K', 3, 4};

constexpr std::size_t kEndSize = 22;  // and a comment of up to 65,535 bytes
constexpr std::size_t kEndDisk = 4, kEndDirectoryDisk = 6, kEndDiskEntries = 8, kEndEntries = 10,
                      kEndDirectorySize = 12, kEndDirectoryOffset = 16, kEndCommentLength = 20;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kLocatorEndDisk = 4, kLocatorEndOffset = 8, kLocatorDisks = 16;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64EndDisk = 16, kZip64EndDirectoryDisk = 20, kZip64EndDiskEntries = 24,
                      kZip64EndEntries = 32, kZip64EndDirectorySize = 40, kZip64EndDirectoryOffset = 48;
constexpr std::size_t kEntrySize = 46;  // then the name, the extra field and the comment
constexpr std::size_t kEntryFlags = 8, kEntryMethod = 10, kEntryCrc = 16, kEntryCompressedSize = 20,
                      kEntrySizeField = 24, kEntryNameLength = 28, kEntryExtraLength = 30,
                      kEntryCommentLength = 32, kEntryLocalOffset = 42;
constexpr std::size_t kLocalSize = 30;  // then the name and the extra field
constexpr std::size_t kLocalNameLength = 26, kLocalExtraLength = 28;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

// All bits set in a 32-bit or 16-bit field means that the real value may stand in a ZIP64 record
// or extra field instead.
constexpr uint32_t kNone32 = 0xFFFFFFFF;
constexpr uint16_t kNone16 = 0xFFFF;

// False on a short read as well as on a failed one, so callers never compare signatures in a
// partly filled buffer. It moves the reader's position.
bool readAt(ByteReader& reader, uint64_t offset, unsigned char* dst, std::size_t n) {
  reader.seek(offset);
  return reader.readSome(dst, n) == n;
}

// The end record's position in the file: searched for backwards in the
// last 65,557 bytes, the one whose comment reaches the end of the file
// first, else the last one that fits.
bool findEndRecord(ByteReader& archive, uint64_t fileSize, uint64_t& position, unsigned char (&record)[kEndSize]) {
  // The caller must have made sure that the file holds at least kEndSize bytes; with fewer, tail -
  // kEndSize below would wrap around.
  const std::size_t tail = static_cast<std::size_t>(std::min<uint64_t>(fileSize, kEndSize + 0xFFFF));
  std::vector<unsigned char> bytes(tail);
  if (!readAt(archive, fileSize - tail, bytes.data(), tail)) return false;
  std::size_t fits = SIZE_MAX;
  // Starts at the last offset where a whole record fits and counts down to 0; the decrement sits
  // in the condition because an unsigned `at` cannot go below zero.
  for (std::size_t at = tail - kEndSize + 1; at-- > 0;) {
    if (std::memcmp(bytes.data() + at, kEndSignature, 4) != 0) continue;
    if (fits == SIZE_MAX) fits = at;
    // A comment may itself contain the signature, so the length has to agree too: in a tail of
    // 1,000 bytes, a record at 978 with comment length 0 gives 978 + 22 + 0 = 1,000 and is taken
    // at once. A candidate that disagrees is kept only as the fallback, for instance when extra
    // bytes follow the archive.
    if (at + kEndSize + readLe16(bytes.data() + at + kEndCommentLength) == tail) {
      fits = at;
      break;
    }
  }
  if (fits == SIZE_MAX) return false;
  // From an offset in the tail to one in the file: for 100,000 bytes the tail starts at 34,443, so
  // a record at 65,535 in it lies at 99,978.
  position = fileSize - tail + fits;
  std::memcpy(record, bytes.data() + fits, kEndSize);
  return true;
}

// Replaces the fields of the end record with those of the ZIP64 end record,
// found through its locator right before the end record.
const char* readZip64End(ByteReader& archive, uint64_t endPosition, CentralDirectory& directory, bool& multiDisk) {
  // Null comes back both when there is no locator and when the fields were replaced; only a
  // locator that leads to no ZIP64 end record is an error. multiDisk is only ever set here, so the
  // caller clears it beforehand.
  unsigned char locator[kLocatorSize];
  if (endPosition < kLocatorSize || !readAt(archive, endPosition - kLocatorSize, locator, kLocatorSize) ||
      std::memcmp(locator, kZip64LocatorSignature, 4) != 0) {
    return nullptr;  // none: the fields hold what they say
  }
  if (readLe32(locator + kLocatorEndDisk) != 0 || readLe32(locator + kLocatorDisks) > 1) multiDisk = true;
  unsigned char end[kZip64EndSize];
  if (!readAt(archive, readLe64(locator + kLocatorEndOffset), end, kZip64EndSize) ||
      std::memcmp(end, kZip64EndSignature, 4) != 0) {
    return "its ZIP64 end record is missing";
  }
  if (readLe32(end + kZip64EndDisk) != 0 || readLe32(end + kZip64EndDirectoryDisk) != 0 ||
      readLe64(end + kZip64EndDiskEntries) != readLe64(end + kZip64EndEntries)) {
    multiDisk = true;
  }
  directory.entries = readLe64(end + kZip64EndEntries);
  directory.size = readLe64(end + kZip64EndDirectorySize);
  directory.offset = readLe64(end + kZip64EndDirectoryOffset);
  return nullptr;
}

// The ZIP64 extra field's values, in their order, for the fields that
// hold 0xFFFFFFFF.
void applyZip64Extra(const unsigned char* extra, std::size_t length, ZipEntry& entry, bool sizeMissing,
                     bool compressedMissing, bool offsetMissing) {
  // Each block is a 2-byte id, a 2-byte length and that many bytes. Stepping by the stated length
  // may pass the end, which the loop condition catches; `end` is clamped so that values are read
  // only from bytes that exist.
  for (std::size_t at = 0; at + 4 <= length;) {
    const uint16_t id = readLe16(extra + at);
    const std::size_t size = readLe16(extra + at + 2);
    const unsigned char* field = extra + at + 4;
    const std::size_t end = std::min(length, at + 4 + size);
    at += 4 + size;
    if (id != kZip64ExtraId) continue;
    std::size_t p = 0;
    // Only the missing fields are stored, so each one present moves the next: when just the offset
    // is missing, it is the first 8 bytes. A value cut off by the end of the block leaves its
    // field at 0xFFFFFFFF.
    auto take = [&](bool missing, uint64_t& value) {
      if (!missing) return;
      if (field + p + 8 <= extra + end) value = readLe64(field + p);
      p += 8;
    };
    // The uncompressed size comes first here, although the fixed part of the entry has the
    // compressed size first.
    take(sizeMissing, entry.size);
    take(compressedMissing, entry.compressedSize);
    take(offsetMissing, entry.localHeaderOffset);
    return;
  }
}

// Compressed bytes from a part of the archive.
class PartSource : public InflateSource {
 public:
  explicit PartSource(ByteReader reader) : reader_(std::move(reader)) {}
  std::size_t read(unsigned char* dst, std::size_t n) override { return reader_.readSome(dst, n); }

 private:
  ByteReader reader_;
};

// Inflated bytes into the scratch file, their CRC-32 taken on the way; it
// stops when the data would be longer than the entry's size.
class ScratchSink : public InflateSink {
 public:
  ScratchSink(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
  bool write(const unsigned char* data, std::size_t n) override {
    // written_ never exceeds size_, so the subtraction cannot wrap. With size 10 and 8 bytes
    // written, a chunk of 3 is refused whole, which bounds the scratch file by the size the
    // directory states.
    if (n > size_ - written_) {
      tooLong_ = true;
      return false;
    }
    crc_ = updateCrc32(crc_, data, n);
    written_ += n;
    if (std::fwrite(data, 1, n, file_) != n) {
      writeFailed_ = true;
      return false;
    }
    return true;
  }
  // Covers the whole entry only after every write has succeeded, so deflatedData looks at it last.
  uint32_t crc() const { return crc_; }
  bool tooLong() const { return tooLong_; }
  bool writeFailed() const { return writeFailed_; }

 private:
  std::FILE* file_;
  uint64_t size_;
  uint64_t written_ = 0;
  uint32_t crc_ = 0;
  bool tooLong_ = false;
  bool writeFailed_ = false;
};

// Inflated bytes into a text in memory, their CRC-32 taken on the way; it
// stops when the data would be longer than the entry's size.
class TextSink : public InflateSink {
 public:
  TextSink(TextBytes& text, uint64_t size) : text_(text), size_(size) {}
  bool write(const unsigned char* data, std::size_t n) override {
    if (n > size_ - text_.size()) {
      tooLong_ = true;
      return false;
    }
    crc_ = updateCrc32(crc_, data, n);
    text_.append(reinterpret_cast<const char*>(data), n);
    return true;
  }
  uint32_t crc() const { return crc_; }
  bool tooLong() const { return tooLong_; }

 private:
  TextBytes& text_;
  uint64_t size_;
  uint32_t crc_ = 0;
  bool tooLong_ = false;
};

constexpr const char* kSizeMismatch = "its size does not match its data";
// A deflated entry larger than this is announced before it is inflated.
constexpr uint64_t kAnnouncedSize = uint64_t{64} << 20;
constexpr const char* kCrcMismatch = "its CRC-32 does not match its data";

EntryData storedData(ByteReader data, const ZipEntry& entry) {
  EntryData result;
  if (entry.compressedSize != entry.size) {
    result.error = kSizeMismatch;
    return result;
  }
  uint32_t crc = 0;
  std::unique_ptr<unsigned char[]> block(new unsigned char[1 << 16]);
  for (std::size_t got; (got = data.readSome(block.get(), 1 << 16)) > 0;) crc = updateCrc32(crc, block.get(), got);
  if (data.readFailed() || data.position() != entry.size) {
    result.error = "its data cannot be read";
  } else if (crc != entry.crc32) {
    result.error = kCrcMismatch;
  } else {
    data.seek(0);
    result.reader = std::move(data);
  }
  return result;
}

EntryData deflatedData(ByteReader data, const ZipEntry& entry, const std::function<void(const ZipEntry&)>& announce) {
  EntryData result;
  // An entry the scratch folder cannot hold is refused before it is
  // inflated, not after filling the disk.
  if (const std::optional<uint64_t> free = scratchFreeSpace(); free && entry.size > *free) {
    result.error = "its data does not fit in a scratch file";
    return result;
  }
  if (entry.size > kAnnouncedSize && announce) announce(entry);
  std::FILE* scratch = openScratchFile();
  if (!scratch) {
    result.error = "no scratch file can be made for its data";
    return result;
  }
  ByteReader inflated(scratch);  // closes the file, whatever happens
  PartSource source(std::move(data));
  ScratchSink sink(scratch, entry.size);
  const InflateResult done = inflate(source, sink);
  if (sink.writeFailed() || (!done.error && std::fflush(scratch) != 0)) {
    result.error = "its data does not fit in a scratch file";
  } else if (sink.tooLong()) {
    result.error = "its data is longer than its size";
  } else if (done.error) {
    result.error = std::string("its deflated data is damaged: ") + done.error;
  } else if (done.written != entry.size) {
    result.error = kSizeMismatch;
  } else if (sink.crc() != entry.crc32) {
    result.error = kCrcMismatch;
  } else {
    result.reader = std::move(inflated);
  }
  return result;
}

}  // namespace

const char* readCentralDirectory(ByteReader& archive, CentralDirectory& directory) {
  const uint64_t fileSize = archive.size();
  uint64_t endPosition = 0;
  unsigned char end[kEndSize];
  if (fileSize < kEndSize || !findEndRecord(archive, fileSize, endPosition, end)) {
    return "it has no end of central directory record";
  }
  bool multiDisk = readLe16(end + kEndDisk) != 0 || readLe16(end + kEndDirectoryDisk) != 0 ||
                   readLe16(end + kEndDiskEntries) != readLe16(end + kEndEntries);
  directory.entries = readLe16(end + kEndEntries);
  directory.size = readLe32(end + kEndDirectorySize);
  directory.offset = readLe32(end + kEndDirectoryOffset);
  // A field can also hold its largest value in earnest: an archive of exactly 65,535 entries
  // without a locator keeps that count.
  if (directory.entries == kNone16 || directory.size == kNone32 || directory.offset == kNone32 ||
      readLe16(end + kEndDisk) == kNone16 || readLe16(end + kEndDirectoryDisk) == kNone16) {
    multiDisk = false;  // the ZIP64 record tells
    if (const char* error = readZip64End(archive, endPosition, directory, multiDisk)) return error;
  }
  if (multiDisk) return "it is a multi-disk archive";
  // Comparing with the space left avoids a 64-bit sum that could wrap: in a file of 1,000 bytes,
  // offset 900 with size 200 fails because 200 > 100.
  if (directory.offset > fileSize || directory.size > fileSize - directory.offset) {
    return "its central directory lies outside the file";
  }
  // A trial walk over all the entries, so that a damaged directory is reported before any entry is
  // used.
  ZipEntries entries(archive, directory);
  for (ZipEntry entry; entries.next(entry);) {
  }
  return entries.error();
}

ZipEntries::ZipEntries(const ByteReader& archive, const CentralDirectory& directory)
    : reader_(archive.part(directory.offset, directory.size)), left_(directory.entries), archiveSize_(archive.size()) {}

// False means either the end or an error, which error() tells apart; an error is final. The entry
// is to be used only after true, since the last check fails with its fields already filled in.
bool ZipEntries::next(ZipEntry& entry) {
  if (left_ == 0 || error_) return false;
  --left_;
  unsigned char fixed[kEntrySize];
  if (reader_.readSome(fixed, kEntrySize) != kEntrySize) {
    error_ = "its central directory is cut short";
    return false;
  }
  if (std::memcmp(fixed, kEntrySignature, 4) != 0) {
    error_ = "its central directory is damaged";
    return false;
  }
  const std::size_t nameLength = readLe16(fixed + kEntryNameLength);
  const std::size_t extraLength = readLe16(fixed + kEntryExtraLength);
  std::vector<unsigned char> variable(nameLength + extraLength);
  if (reader_.readSome(variable.data(), variable.size()) != variable.size()) {
    error_ = "its central directory is cut short";
    return false;
  }
  const uint64_t commentLength = readLe16(fixed + kEntryCommentLength);
  reader_.skip(commentLength);
  // The comment is skipped unread, so no short read would reveal that it runs past the directory;
  // the position does.
  if (reader_.position() > reader_.size()) {
    error_ = "its central directory is cut short";
    return false;
  }
  entry.name.assign(reinterpret_cast<const char*>(variable.data()), nameLength);
  entry.flags = readLe16(fixed + kEntryFlags);
  entry.method = readLe16(fixed + kEntryMethod);
  entry.crc32 = readLe32(fixed + kEntryCrc);
  entry.compressedSize = readLe32(fixed + kEntryCompressedSize);
  entry.size = readLe32(fixed + kEntrySizeField);
  entry.localHeaderOffset = readLe32(fixed + kEntryLocalOffset);
  // The three flags are worked out before the call, while the fields still hold the raw 32-bit
  // values.
  applyZip64Extra(variable.data() + nameLength, extraLength, entry, entry.size == kNone32,
                  entry.compressedSize == kNone32, entry.localHeaderOffset == kNone32);
  // Leaves room for a whole local header, and keeps the sum in readEntry from wrapping.
  if (entry.localHeaderOffset > archiveSize_ || archiveSize_ - entry.localHeaderOffset < kLocalSize) {
    error_ = "an entry of its central directory lies outside the file";
    return false;
  }
  return true;
}

namespace {

// The entry's compressed data, after its local header; the reason when it
// cannot be read at all.
const char* entryDataPart(const ByteReader& archive, const ZipEntry& entry, ByteReader& data) {
  if (entry.flags & kFlagEncrypted) return "it is encrypted";
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) return nullptr;
  ByteReader local = archive.part(0, UINT64_MAX);
  unsigned char header[kLocalSize];
  if (!readAt(local, entry.localHeaderOffset, header, kLocalSize) || std::memcmp(header, kLocalSignature, 4) != 0) {
    return "its local header is missing";
  }
  const uint64_t start =
      entry.localHeaderOffset + kLocalSize + readLe16(header + kLocalNameLength) + readLe16(header + kLocalExtraLength);
  const uint64_t fileSize = archive.size();
  if (start > fileSize || entry.compressedSize > fileSize - start) return "its data runs past the end of the file";
  data = archive.part(start, entry.compressedSize);
  return nullptr;
}

std::string unknownMethod(const ZipEntry& entry) {
  return formatString("it is compressed by method %u, which is not read", unsigned{entry.method});
}

// The entry's data as the archive holds it, or why it cannot be read ("":
// it can).
std::string storedPart(const ByteReader& archive, const ZipEntry& entry, ByteReader& data) {
  if (const char* error = entryDataPart(archive, entry, data)) return error;
  if (!data) return unknownMethod(entry);
  return "";
}

// A deflated text's bytes, inflated into memory.
std::string inflatedText(ByteReader data, const ZipEntry& entry, TextBytes& text) {
  // Room for what the entry says it holds, but no more than its compressed
  // bytes can give: a size that lies costs no memory of its own.
  constexpr uint64_t kMostRatio = 1032;  // deflate gives at most about this many bytes a compressed byte
  text.reserve(static_cast<std::size_t>(std::min<uint64_t>(entry.size, entry.compressedSize * kMostRatio + 1024)));
  PartSource source(std::move(data));
  TextSink sink(text, entry.size);
  const InflateResult done = inflate(source, sink);
  if (sink.tooLong()) return "its data is longer than its size";
  if (done.error) return std::string("its deflated data is damaged: ") + done.error;
  if (text.size() != entry.size) return kSizeMismatch;
  if (sink.crc() != entry.crc32) return kCrcMismatch;
  return "";
}

}  // namespace

EntryData readEntry(const ByteReader& archive, const ZipEntry& entry,
                    const std::function<void(const ZipEntry&)>& announce) {
  EntryData result;
  ByteReader data;
  result.error = storedPart(archive, entry, data);
  if (!result.error.empty()) return result;
  return entry.method == kMethodStored ? storedData(std::move(data), entry)
                                       : deflatedData(std::move(data), entry, announce);
}

EntryText readEntryText(const ByteReader& archive, const ZipEntry& entry,
                        const std::function<void(const ZipEntry&)>& announce) {
  EntryText result;
  ByteReader data;
  result.error = storedPart(archive, entry, data);
  if (!result.error.empty()) return result;
  if (entry.method == kMethodDeflated) {
    if (entry.size > kAnnouncedSize && announce) announce(entry);
    result.error = inflatedText(std::move(data), entry, result.text);
  } else if (entry.compressedSize != entry.size) {
    result.error = kSizeMismatch;
  } else {
    // Read with one read, as far as the file goes: a file cut short since its
    // directory was read gives fewer bytes, never a fault.
    uint32_t crc = 0;
    readUpTo(data, entry.size, result.text, [&crc](const char* piece, std::size_t n) {
      crc = updateCrc32(crc, reinterpret_cast<const unsigned char*>(piece), n);
    });
    if (data.readFailed() || result.text.size() != entry.size) {
      result.error = "its data cannot be read";
    } else if (crc != entry.crc32) {
      result.error = kCrcMismatch;
    }
  }
  if (!result.error.empty()) result.text.clear();
  return result;
}

}  // namespace veskar

#pragma once
// ZIP archives (PKWARE's APPNOTE), as PK3 files are: the end of central
// directory record, found backwards from the end of the file, and the ZIP64
// end record through its locator; the central directory's entries; and an
// entry's data, stored or deflated, read in full and checked against its
// size and CRC-32. Data descriptors are never read: the central directory
// has every size. Nothing here prints; reasons are a few words each.
#include <cstdint>
#include <functional>
#include <string>

#include "io/ByteReader.h"
#include "io/TextBytes.h"

namespace veskar {

struct ZipEntry {
  std::string name;  // as stored
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t localHeaderOffset = 0;
  bool isFolder() const { return !name.empty() && name.back() == '/'; }
};

struct CentralDirectory {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t entries = 0;
};

// Finds the central directory and checks every entry of it: that it is
// whole, lies inside the file and holds no entry outside it. The reason
// when it cannot be read; null when it can.
const char* readCentralDirectory(ByteReader& archive, CentralDirectory& directory);

// The entries of a checked central directory, in its order.
class ZipEntries {
 public:
  ZipEntries(const ByteReader& archive, const CentralDirectory& directory);
  // The next entry; false after the last. A damaged record ends the walk
  // and sets error().
  bool next(ZipEntry& entry);
  const char* error() const { return error_; }

 private:
  ByteReader reader_;
  uint64_t left_;
  uint64_t archiveSize_;
  const char* error_ = nullptr;
};

// An entry's data, read in full and checked: a reader of its bytes (a part
// of the archive for a stored entry, a scratch file for a deflated one), or
// the reason it cannot be read.
struct EntryData {
  ByteReader reader;
  std::string error;
};
// `announce` is told of a deflated entry of more than 64 MiB before it is
// inflated, so that a run that takes a while can say why.
EntryData readEntry(const ByteReader& archive, const ZipEntry& entry,
                    const std::function<void(const ZipEntry&)>& announce = {});

// An entry's data read whole into memory (a text lump's), checked as
// readEntry checks it; or the reason it cannot be read.
struct EntryText {
  TextBytes text;
  std::string error;
};
EntryText readEntryText(const ByteReader& archive, const ZipEntry& entry,
                        const std::function<void(const ZipEntry&)>& announce = {});

}  // namespace veskar

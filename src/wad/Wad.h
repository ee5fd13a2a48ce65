#pragma once
// WAD header and directory. The directory is read as a stream, a block of
// entries at a time, with the few entries after the current one in view
// (what the level rule looks at): memory does not grow with the number of
// lumps. Nothing here prints: the driver tells the user.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "io/ByteReader.h"

namespace veskar {

// What a file's first bytes say it is: a WAD starts with "IWAD" or "PWAD";
// a ZIP archive (a PK3) with "PK", 3, 4, or, when it is empty, "PK", 5, 6.
enum class FileKind { Wad, Zip, Other };

struct WadHeader {
  FileKind kind = FileKind::Other;
  uint32_t lumpCount = 0;
  uint32_t directoryOffset = 0;
};

struct LumpEntry {
  uint32_t filePosition = 0;
  uint32_t size = 0;
};

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kLumpNameChars = 8;

WadHeader decodeWadHeader(const unsigned char (&raw)[kHeaderSize]);

// Reads the identification, the lump count and the directory offset; bytes
// missing at the end of a short file count as zero.
WadHeader readWadHeader(ByteReader& wad);

// A WAD to read levels from: a file, or a WAD inside an archive.
struct Wad {
  ByteReader reader;
  WadHeader header;
};

// Of one directory entry as stored (16 bytes): its lump, and its name up to
// its first zero byte, at most 8 bytes.
LumpEntry entryLump(const unsigned char* entry);
std::string_view entryName(const unsigned char* entry);
// The name compared as the lookups compare it: the letters a to z without
// regard to case, the whole name; `upperName` is upper-case.
bool isNamed(const unsigned char* entry, std::string_view upperName);

// The directory in order, every entry up to the lump count, ending at the
// first one that the file cannot hold in full. Reads go through the WAD's
// reader at positions of their own, so lumps may be read between two steps.
class DirectoryWalk {
 public:
  // The marker and the 11 entries after it.
  static constexpr std::size_t kLookahead = 12;

  DirectoryWalk(ByteReader& wad, const WadHeader& header);
  DirectoryWalk(const DirectoryWalk&) = delete;
  DirectoryWalk& operator=(const DirectoryWalk&) = delete;

  // The entry `ahead` places after the current one (ahead < kLookahead), or
  // nullptr when the directory ends before it.
  const unsigned char* entry(std::size_t ahead = 0) {
    return at_ + ahead < end_ ? buffer_.get() + (at_ + ahead) * kEntrySize : fill(ahead);
  }
  void next() { ++at_; }
  // The current entry's index in the directory.
  uint32_t index() const { return static_cast<uint32_t>(first_ + at_); }
  // How many entries from the current one on are at hand, one after the
  // other from entry(); 0 at the directory's end. For loops over every entry.
  std::size_t atHand() {
    if (at_ == end_) fill(0);
    return end_ - at_;
  }
  void skip(std::size_t entries) { at_ += entries; }

 private:
  static constexpr std::size_t kBlockEntries = 4096;
  const unsigned char* fill(std::size_t ahead);

  ByteReader& wad_;
  uint64_t fileAt_;     // where the next block is read
  uint64_t remaining_;  // entries not read yet
  uint64_t first_ = 0;  // the index of the buffer's first entry
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  std::unique_ptr<unsigned char[]> buffer_;  // a block and the entries kept in view
};

// One console line per entry, each name exactly as stored.
void listLumpNames(DirectoryWalk& walk, std::FILE* console);

// Walks on to the first entry whose upper-cased name equals the stored level
// name; false when there is none.
bool findLevelMarker(DirectoryWalk& walk, std::string_view storedLevelName);

enum class LevelFormat { Doom, Hexen, Udmf };

struct LevelLumps {
  // The lump that holds the level's things: THINGS, or TEXTMAP for UDMF.
  LumpEntry things;
  LevelFormat format = LevelFormat::Doom;
};

// How the current entry came to be a level's marker: by its name (a level
// argument, the first entry of an archive's map WAD), or by what follows it
// (every level of a WAD, found by its structure).
enum class MarkerRule { Named, Structure };

// What a level is and where its things are, from the walk's current entry as
// its marker; the one place that decides it. A marker directly followed by
// TEXTMAP is a UDMF level. Otherwise its THINGS lump is the first among the
// 10 entries after the marker (by structure: the entry right after it), and
// the level is in the Hexen map format when BEHAVIOR stands among the 11
// entries after the marker, before a second THINGS, a TEXTMAP or an ENDMAP.
// None when there is no such THINGS lump.
std::optional<LevelLumps> findLevelLumps(DirectoryWalk& walk, MarkerRule rule);

}  // namespace veskar

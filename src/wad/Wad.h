#pragma once
// WAD header and directory. The directory is read once into memory (16 bytes
// an entry, never more entries than the file holds) and every question about
// it (the lump names, where a level is, which lumps are its own) is answered
// from that array. Nothing here prints: the driver tells the user.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "io/ByteReader.h"

namespace veskar {

// What a file's first bytes say it is: a WAD starts with "IWAD" or "PWAD";
// a ZIP archive (a PK3) with "PK", 3, 4.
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

// One directory entry as stored: its lump and its 8-byte name field.
struct DirectoryEntry {
  LumpEntry lump;
  char rawName[kLumpNameChars] = {};
  // The name up to its first zero byte, at most 8 bytes.
  std::string_view name() const;
};

WadHeader decodeWadHeader(const unsigned char (&raw)[kHeaderSize]);
DirectoryEntry decodeDirectoryEntry(const unsigned char (&raw)[kEntrySize]);

// Reads the identification, the lump count and the directory offset; bytes
// missing at the end of a short file count as zero.
WadHeader readWadHeader(ByteReader& wad);

// Every entry up to the lump count, ending at the first one that the file
// cannot hold in full.
using Directory = std::vector<DirectoryEntry>;
Directory readDirectory(ByteReader& wad, const WadHeader& header);

// One console line per entry, each name exactly as stored.
void listLumpNames(const Directory& directory, std::FILE* console);

// The index of the first entry whose upper-cased name equals the stored
// level name.
std::optional<uint32_t> findLevelMarker(const Directory& directory, std::string_view storedLevelName);

// From entry `from` on, the first entry directly followed by one named
// THINGS or TEXTMAP: a level's marker, found by the level's structure.
std::optional<uint32_t> findNextLevel(const Directory& directory, uint32_t from);

enum class LevelFormat { Doom, Hexen, Udmf };

struct LevelLumps {
  // The lump that holds the level's things: THINGS, or TEXTMAP for UDMF.
  LumpEntry things;
  LevelFormat format = LevelFormat::Doom;
};

// What a level is and where its things are, from its marker: a marker
// directly followed by TEXTMAP is a UDMF level. Otherwise its THINGS lump is
// the first among the 10 entries after the marker, and the level is in the
// Hexen map format when BEHAVIOR stands among the 11 entries after the
// marker, before a second THINGS, a TEXTMAP or an ENDMAP. None when there is
// no THINGS lump in the window.
std::optional<LevelLumps> findLevelLumps(const Directory& directory, uint32_t markerIndex);

// Every entry of that name (compared as the lookups compare), in directory order.
std::vector<LumpEntry> findLumps(const Directory& directory, std::string_view upperName);

}  // namespace veskar

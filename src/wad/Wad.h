#pragma once
// WAD header and directory: read one 16-byte entry at a time from the
// stream's current position; the directory is never held in memory.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "io/ByteReader.h"

namespace veskar {

struct WadHeader {
  uint32_t lumpCount = 0;
  uint32_t directoryOffset = 0;
};

struct LumpEntry {
  uint32_t filePosition = 0;
  uint32_t size = 0;
};

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kEntrySize = 16;

// One directory entry as read; the name views the entry's bytes, up to the
// first zero byte, at most 8.
struct DirectoryEntry {
  LumpEntry lump;
  std::string_view name;
};

WadHeader decodeWadHeader(const unsigned char (&raw)[kHeaderSize]);
DirectoryEntry decodeDirectoryEntry(const unsigned char (&raw)[kEntrySize]);

// Reads the lump count and directory offset (bytes missing at the end of a
// short file count as zero) and leaves the stream at the directory.
WadHeader readWadHeader(ByteReader& wad);

// One console line per directory entry, each name exactly as stored.
void listLumpNames(ByteReader& wad, const WadHeader& header, std::FILE* console);

// Walks the directory for the first entry whose upper-cased name equals the
// stored level name. Returns its index, the stream just after its entry.
std::optional<uint32_t> findLevelMarker(ByteReader& wad, const WadHeader& header,
                                        std::string_view storedLevelName, std::FILE* console);

struct LevelMarker {
  uint32_t index = 0;
  std::string name;  // as stored, up to the first zero byte
};

// From entry `from` on, the first entry that is directly followed by one
// named THINGS or TEXTMAP: a level's marker, found by the level's structure.
// The stream then stands just after the marker's entry.
std::optional<LevelMarker> findNextLevel(ByteReader& wad, const WadHeader& header, uint32_t from);

struct LevelLumps {
  // The lump that holds the level's things: THINGS, or TEXTMAP for UDMF.
  LumpEntry things;
  // TEXTMAP directly after the marker.
  bool udmf = false;
  // BEHAVIOR among the 11 entries after the marker, before a second THINGS:
  // the level is in the Hexen map format.
  bool hexenFormat = false;
};

// A marker directly followed by TEXTMAP is a UDMF level. Otherwise reads at
// most the 10 entries after the marker, never past the directory's last
// entry, for one named THINGS (any case), and on to the 11th for BEHAVIOR.
std::optional<LevelLumps> findThingsLump(ByteReader& wad, const WadHeader& header,
                                         uint32_t markerIndex, std::string_view storedLevelName,
                                         std::FILE* console);

}  // namespace veskar

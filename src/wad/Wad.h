#pragma once
// WAD header and directory: read one 16-byte entry at a time from the
// stream's current position; the directory is never held in memory.
#include <cstdint>
#include <cstdio>
#include <optional>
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
  char name[9] = {};  // the on-disk 8 bytes up to the first zero, always terminated
};

// Reads the lump count and directory offset (bytes missing at the end of a
// short file count as zero) and leaves the stream at the directory.
WadHeader readWadHeader(ByteReader& wad);

// One console line per directory entry, each name exactly as stored.
void listLumpNames(ByteReader& wad, const WadHeader& header, std::FILE* console);

// Walks the directory for the first entry whose upper-cased name equals the
// stored level name. Returns its index, the stream just after its entry.
std::optional<uint32_t> findLevelMarker(ByteReader& wad, const WadHeader& header,
                                        std::string_view storedLevelName, std::FILE* console);

// Reads at most the 10 entries after the marker, never past the directory's
// last entry, for one named THINGS (any case).
std::optional<LumpEntry> findThingsLump(ByteReader& wad, const WadHeader& header,
                                        uint32_t markerIndex, std::string_view storedLevelName,
                                        std::FILE* console);

// Upper-cases the letters a to z only, whatever the locale.
char upperAscii(char c);

}  // namespace veskar

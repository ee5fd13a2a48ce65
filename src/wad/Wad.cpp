#include "wad/Wad.h"

#include <cstring>

#include "io/Ascii.h"
#include "io/ByteReader.h"

namespace veskar {

namespace {

// Field offsets of the on-disk records, little-endian.
constexpr std::size_t kHeaderLumpCount = 4;  // bytes 0-3, the identification, are never read
constexpr std::size_t kHeaderDirectoryOffset = 8;
constexpr std::size_t kEntryFilePosition = 0;
constexpr std::size_t kEntrySizeField = 4;
constexpr std::size_t kEntryName = 8;
constexpr std::size_t kNameChars = 8;

constexpr uint32_t kThingsWindow = 10;

}  // namespace

WadHeader decodeWadHeader(const unsigned char (&raw)[kHeaderSize]) {
  return {readLe32(raw + kHeaderLumpCount), readLe32(raw + kHeaderDirectoryOffset)};
}

DirectoryEntry decodeDirectoryEntry(const unsigned char (&raw)[kEntrySize]) {
  const char* name = reinterpret_cast<const char*>(raw + kEntryName);
  return {{readLe32(raw + kEntryFilePosition), readLe32(raw + kEntrySizeField)},
          std::string_view(name, strnlen(name, kNameChars))};
}

WadHeader readWadHeader(ByteReader& wad) {
  unsigned char raw[kHeaderSize] = {};
  wad.seek(0);
  wad.readSome(raw, sizeof raw);  // a short read leaves zeros
  WadHeader header = decodeWadHeader(raw);
  wad.seek(header.directoryOffset);
  return header;
}

void listLumpNames(ByteReader& wad, const WadHeader& header, std::FILE* console) {
  // Lines are gathered into blocks of a few thousand.
  char lines[1 << 15];
  std::size_t used = 0;
  unsigned char raw[kEntrySize];
  for (uint32_t index = 0; index < header.lumpCount && wad.read(raw, kEntrySize); ++index) {
    if (used + kNameChars + 1 > sizeof lines) {
      std::fwrite(lines, 1, used, console);
      used = 0;
    }
    std::string_view name = decodeDirectoryEntry(raw).name;
    std::memcpy(lines + used, name.data(), name.size());
    used += name.size();
    lines[used++] = '\n';
  }
  std::fwrite(lines, 1, used, console);
}

std::optional<uint32_t> findLevelMarker(ByteReader& wad, const WadHeader& header,
                                        std::string_view storedLevelName, std::FILE* console) {
  unsigned char raw[kEntrySize];
  for (uint32_t index = 0; index < header.lumpCount; ++index) {
    if (!wad.read(raw, kEntrySize)) break;
    if (equalsUpperCased(decodeDirectoryEntry(raw).name, storedLevelName)) {
      std::fputs("Level Address Found\n", console);
      return index;
    }
  }
  std::fprintf(console, "Entry %.*s not found\n\n", static_cast<int>(storedLevelName.size()),
               storedLevelName.data());
  return std::nullopt;
}

std::optional<LumpEntry> findThingsLump(ByteReader& wad, const WadHeader& header,
                                        uint32_t markerIndex, std::string_view storedLevelName,
                                        std::FILE* console) {
  unsigned char raw[kEntrySize];
  uint32_t entriesAfterMarker = header.lumpCount - markerIndex - 1;
  uint32_t window = entriesAfterMarker < kThingsWindow ? entriesAfterMarker : kThingsWindow;
  for (uint32_t read = 0; read < window; ++read) {
    if (!wad.read(raw, kEntrySize)) break;
    DirectoryEntry entry = decodeDirectoryEntry(raw);
    if (equalsUpperCased(entry.name, "THINGS")) {
      std::fputs("THINGS Entry Found\n", console);
      return entry.lump;
    }
  }
  std::fprintf(console, "THINGS entry not found in %.*s\n\n",
               static_cast<int>(storedLevelName.size()), storedLevelName.data());
  return std::nullopt;
}

}  // namespace veskar

#include "wad/Wad.h"

#include <cstring>

#include "io/ByteReader.h"

namespace veskar {

namespace {

constexpr std::size_t kEntrySize = 16;
constexpr uint32_t kThingsWindow = 10;

bool equalsUpperCased(std::string_view name, std::string_view upperTarget) {
  if (name.size() != upperTarget.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (upperAscii(name[i]) != upperTarget[i]) return false;
  }
  return true;
}

}  // namespace

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view LumpEntry::nameView() const { return std::string_view(name, std::strlen(name)); }

WadHeader readWadHeader(std::FILE* wad) {
  unsigned char fields[8] = {};
  seekAbsolute(wad, 4);
  std::fread(fields, 1, sizeof fields, wad);  // a short read leaves zeros
  WadHeader header;
  header.lumpCount = readLe32(fields);
  header.directoryOffset = readLe32(fields + 4);
  seekAbsolute(wad, header.directoryOffset);
  return header;
}

bool readLumpEntry(std::FILE* wad, LumpEntry& entry) {
  unsigned char raw[kEntrySize];
  if (!readBlock(wad, raw, kEntrySize)) return false;
  entry.filePosition = readLe32(raw);
  entry.size = readLe32(raw + 4);
  std::memcpy(entry.name, raw + 8, 8);
  entry.name[8] = '\0';
  return true;
}

void listLumpNames(std::FILE* wad, const WadHeader& header, std::FILE* console) {
  LumpEntry entry;
  for (uint32_t index = 0; index < header.lumpCount; ++index) {
    if (!readLumpEntry(wad, entry)) return;
    std::string_view name = entry.nameView();
    std::fwrite(name.data(), 1, name.size(), console);
    std::fputc('\n', console);
  }
}

std::optional<uint32_t> findLevelMarker(std::FILE* wad, const WadHeader& header,
                                        std::string_view storedLevelName, std::FILE* console) {
  LumpEntry entry;
  for (uint32_t index = 0; index < header.lumpCount; ++index) {
    if (!readLumpEntry(wad, entry)) break;
    if (equalsUpperCased(entry.nameView(), storedLevelName)) {
      std::fputs("Level Address Found\n", console);
      return index;
    }
  }
  std::fprintf(console, "Entry %.*s not found\n\n", static_cast<int>(storedLevelName.size()),
               storedLevelName.data());
  return std::nullopt;
}

std::optional<LumpEntry> findThingsLump(std::FILE* wad, const WadHeader& header,
                                        uint32_t markerIndex, std::string_view storedLevelName,
                                        std::FILE* console) {
  LumpEntry entry;
  uint32_t entriesAfterMarker = header.lumpCount - markerIndex - 1;
  uint32_t window = entriesAfterMarker < kThingsWindow ? entriesAfterMarker : kThingsWindow;
  for (uint32_t read = 0; read < window; ++read) {
    if (!readLumpEntry(wad, entry)) break;
    if (equalsUpperCased(entry.nameView(), "THINGS")) {
      std::fputs("THINGS Entry Found\n", console);
      return entry;
    }
  }
  std::fprintf(console, "THINGS entry not found in %.*s\n\n",
               static_cast<int>(storedLevelName.size()), storedLevelName.data());
  return std::nullopt;
}

}  // namespace veskar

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

// The length of an on-disk name: its bytes up to the first zero, at most 8.
std::size_t nameLength(const unsigned char* name) {
  // The eight bytes as one number, byte i in bits 8i to 8i+7; the lowest byte
  // whose high bit the expression sets is the first zero byte.
  uint64_t bytes = static_cast<uint64_t>(readLe32(name)) | (static_cast<uint64_t>(readLe32(name + 4)) << 32);
  uint64_t zeros = (bytes - 0x0101010101010101u) & ~bytes & 0x8080808080808080u;
  return zeros ? static_cast<std::size_t>(__builtin_ctzll(zeros) / 8) : 8;
}

std::string_view rawName(const unsigned char* entry) {
  return std::string_view(reinterpret_cast<const char*>(entry + 8), nameLength(entry + 8));
}

// The entry's fields; its name as stored, up to the first zero byte.
LumpEntry decodeLumpEntry(const unsigned char* raw) {
  LumpEntry entry;
  entry.filePosition = readLe32(raw);
  entry.size = readLe32(raw + 4);
  std::string_view name = rawName(raw);
  std::memcpy(entry.name, name.data(), name.size());
  return entry;
}

}  // namespace

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

WadHeader readWadHeader(ByteReader& wad) {
  unsigned char fields[8] = {};
  wad.seek(4);
  wad.readSome(fields, sizeof fields);  // a short read leaves zeros
  WadHeader header;
  header.lumpCount = readLe32(fields);
  header.directoryOffset = readLe32(fields + 4);
  wad.seek(header.directoryOffset);
  return header;
}

void listLumpNames(ByteReader& wad, const WadHeader& header, std::FILE* console) {
  // Lines are gathered into blocks of a few thousand; each entry copies its
  // whole name field and the line end then goes right after the name.
  char lines[1 << 15];
  std::size_t used = 0;
  unsigned char raw[kEntrySize];
  for (uint32_t index = 0; index < header.lumpCount && wad.read(raw, kEntrySize); ++index) {
    if (used + 9 > sizeof lines) {
      std::fwrite(lines, 1, used, console);
      used = 0;
    }
    std::memcpy(lines + used, raw + 8, 8);
    used += nameLength(raw + 8);
    lines[used++] = '\n';
  }
  std::fwrite(lines, 1, used, console);
}

std::optional<uint32_t> findLevelMarker(ByteReader& wad, const WadHeader& header,
                                        std::string_view storedLevelName, std::FILE* console) {
  unsigned char raw[kEntrySize];
  for (uint32_t index = 0; index < header.lumpCount; ++index) {
    if (!wad.read(raw, kEntrySize)) break;
    if (equalsUpperCased(rawName(raw), storedLevelName)) {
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
    if (equalsUpperCased(rawName(raw), "THINGS")) {
      std::fputs("THINGS Entry Found\n", console);
      return decodeLumpEntry(raw);
    }
  }
  std::fprintf(console, "THINGS entry not found in %.*s\n\n",
               static_cast<int>(storedLevelName.size()), storedLevelName.data());
  return std::nullopt;
}

}  // namespace veskar

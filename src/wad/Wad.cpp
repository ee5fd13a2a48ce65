#include "wad/Wad.h"

#include <algorithm>
#include <cstring>

#include "io/Ascii.h"
#include "io/ByteReader.h"
#include "io/Console.h"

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
// A Hexen-format level has BEHAVIOR among the entries that follow its marker.
constexpr uint32_t kBehaviorWindow = 11;

uint32_t entriesAfter(const WadHeader& header, uint32_t index, uint32_t window) {
  uint32_t after = header.lumpCount - index - 1;
  return after < window ? after : window;
}

}  // namespace

WadHeader decodeWadHeader(const unsigned char (&raw)[kHeaderSize]) {
  return {readLe32(raw + kHeaderLumpCount), readLe32(raw + kHeaderDirectoryOffset)};
}

DirectoryEntry decodeDirectoryEntry(const unsigned char (&raw)[kEntrySize]) {
  // The name ends at its first zero byte. std::find rather than strnlen: the
  // search is inlined, where the C library's call costs more than the walk
  // of a large directory's listing.
  const char* name = reinterpret_cast<const char*>(raw + kEntryName);
  return {{readLe32(raw + kEntryFilePosition), readLe32(raw + kEntrySizeField)},
          std::string_view(name, std::find(name, name + kNameChars, '\0'))};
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
    // The whole name field is copied, a fixed 8 bytes, and the line end then
    // goes right after the name.
    std::string_view name = decodeDirectoryEntry(raw).name;
    std::memcpy(lines + used, name.data(), kNameChars);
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
      consoleLine(console, "Level Address Found");
      return index;
    }
  }
  consolePrint(console, "Entry %.*s not found\n\n", static_cast<int>(storedLevelName.size()),
               storedLevelName.data());
  return std::nullopt;
}

std::optional<LevelMarker> findNextLevel(ByteReader& wad, const WadHeader& header, uint32_t from) {
  auto entryPosition = [&](uint32_t index) {
    return static_cast<uint64_t>(header.directoryOffset) + uint64_t{kEntrySize} * index;
  };
  if (from >= header.lumpCount || entryPosition(from) > UINT32_MAX) return std::nullopt;
  wad.seek(static_cast<uint32_t>(entryPosition(from)));
  unsigned char raw[kEntrySize];
  std::string previous;
  for (uint32_t index = from; index < header.lumpCount && wad.read(raw, kEntrySize); ++index) {
    const std::string_view name = decodeDirectoryEntry(raw).name;
    if (index > from && (equalsUpperCased(name, "THINGS") || equalsUpperCased(name, "TEXTMAP"))) {
      if (entryPosition(index) > UINT32_MAX) return std::nullopt;
      wad.seek(static_cast<uint32_t>(entryPosition(index)));
      return LevelMarker{index - 1, previous};
    }
    previous.assign(name);
  }
  return std::nullopt;
}

std::optional<LevelLumps> findThingsLump(ByteReader& wad, const WadHeader& header,
                                         uint32_t markerIndex, std::string_view storedLevelName,
                                         std::FILE* console) {
  unsigned char raw[kEntrySize];
  const uint32_t thingsWindow = entriesAfter(header, markerIndex, kThingsWindow);
  const uint32_t behaviorWindow = entriesAfter(header, markerIndex, kBehaviorWindow);
  std::optional<LevelLumps> found;
  bool behavior = false;
  for (uint32_t read = 0; read < behaviorWindow; ++read) {
    if (!found && read == thingsWindow) break;
    if (!wad.read(raw, kEntrySize)) break;
    DirectoryEntry entry = decodeDirectoryEntry(raw);
    if (read == 0 && equalsUpperCased(entry.name, "TEXTMAP")) {
      consoleLine(console, "TEXTMAP Entry Found");
      return LevelLumps{entry.lump, true, false};
    }
    if (equalsUpperCased(entry.name, "BEHAVIOR")) behavior = true;
    if (!equalsUpperCased(entry.name, "THINGS")) continue;
    if (found) break;  // a second THINGS: another level's
    found = LevelLumps{entry.lump, false, false};
  }
  if (!found) {
    consolePrint(console, "THINGS entry not found in %.*s\n\n",
                 static_cast<int>(storedLevelName.size()), storedLevelName.data());
    return std::nullopt;
  }
  consoleLine(console, "THINGS Entry Found");
  found->hexenFormat = behavior;
  return found;
}

}  // namespace veskar

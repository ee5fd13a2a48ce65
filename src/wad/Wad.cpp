#include "wad/Wad.h"

#include <algorithm>
#include <cstring>

#include "io/Ascii.h"
#include "io/ByteReader.h"

namespace veskar {

namespace {

// Field offsets of the on-disk records, little-endian.
constexpr std::size_t kHeaderLumpCount = 4;  // bytes 0-3 are the identification
constexpr std::size_t kHeaderDirectoryOffset = 8;
constexpr std::size_t kEntryFilePosition = 0;
constexpr std::size_t kEntrySizeField = 4;
constexpr std::size_t kEntryName = 8;

constexpr uint32_t kThingsWindow = 10;
// A Hexen-format level has BEHAVIOR among the entries that follow its marker.
constexpr uint32_t kBehaviorWindow = 11;

// Entries are read in blocks, so that a hostile lump count costs no more
// than the entries the file holds.
constexpr std::size_t kEntriesPerRead = 4096;

// The name compared as the lookups compare it: the letters a to z without
// regard to case, the whole name. Most entries differ in their first byte.
bool isNamed(const DirectoryEntry& entry, std::string_view upperName) {
  const std::size_t n = upperName.size();
  if (n > kLumpNameChars || (n < kLumpNameChars && entry.rawName[n] != '\0')) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (upperAscii(entry.rawName[i]) != upperName[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view DirectoryEntry::name() const {
  return {rawName, static_cast<std::size_t>(std::find(rawName, rawName + kLumpNameChars, '\0') - rawName)};
}

WadHeader decodeWadHeader(const unsigned char (&raw)[kHeaderSize]) {
  FileKind kind = FileKind::Other;
  if (std::memcmp(raw, "IWAD", 4) == 0 || std::memcmp(raw, "PWAD", 4) == 0) kind = FileKind::Wad;
  if (std::memcmp(raw, "PK\x03\x04", 4) == 0) kind = FileKind::Zip;
  return {kind, readLe32(raw + kHeaderLumpCount), readLe32(raw + kHeaderDirectoryOffset)};
}

DirectoryEntry decodeDirectoryEntry(const unsigned char (&raw)[kEntrySize]) {
  DirectoryEntry entry;
  entry.lump = {readLe32(raw + kEntryFilePosition), readLe32(raw + kEntrySizeField)};
  std::memcpy(entry.rawName, raw + kEntryName, kLumpNameChars);
  return entry;
}

WadHeader readWadHeader(ByteReader& wad) {
  unsigned char raw[kHeaderSize] = {};
  wad.seek(0);
  wad.readSome(raw, sizeof raw);  // a short read leaves zeros
  return decodeWadHeader(raw);
}

Directory readDirectory(ByteReader& wad, const WadHeader& header) {
  // Positions are 32-bit: no entry can start past 4 GiB.
  const uint64_t addressable = (uint64_t{UINT32_MAX} + 1 - header.directoryOffset) / kEntrySize;
  const uint64_t wanted = std::min<uint64_t>(header.lumpCount, addressable);
  Directory directory;
  // Room for the entries the file can hold, made once.
  const uint64_t size = wad.fileSize();
  const uint64_t held = size > header.directoryOffset ? (size - header.directoryOffset) / kEntrySize : 0;
  directory.reserve(static_cast<std::size_t>(std::min(wanted, held)));
  wad.seek(header.directoryOffset);
  std::vector<unsigned char> block(kEntriesPerRead * kEntrySize);
  while (directory.size() < wanted) {
    const std::size_t entries = static_cast<std::size_t>(std::min<uint64_t>(kEntriesPerRead, wanted - directory.size()));
    const std::size_t whole = wad.readSome(block.data(), entries * kEntrySize) / kEntrySize;
    for (std::size_t i = 0; i < whole; ++i) {
      unsigned char raw[kEntrySize];
      std::memcpy(raw, block.data() + i * kEntrySize, kEntrySize);
      directory.push_back(decodeDirectoryEntry(raw));
    }
    if (whole < entries) break;  // the file ends
  }
  return directory;
}

void listLumpNames(const Directory& directory, std::FILE* console) {
  // Lines are gathered into blocks of a few thousand.
  char lines[1 << 15];
  std::size_t used = 0;
  for (const DirectoryEntry& entry : directory) {
    if (used + kLumpNameChars + 1 > sizeof lines) {
      std::fwrite(lines, 1, used, console);
      used = 0;
    }
    const std::string_view name = entry.name();
    std::memcpy(lines + used, name.data(), name.size());
    used += name.size();
    lines[used++] = '\n';
  }
  std::fwrite(lines, 1, used, console);
}

std::optional<uint32_t> findLevelMarker(const Directory& directory, std::string_view storedLevelName) {
  for (uint32_t index = 0; index < directory.size(); ++index) {
    if (isNamed(directory[index], storedLevelName)) return index;
  }
  return std::nullopt;
}

std::optional<uint32_t> findNextLevel(const Directory& directory, uint32_t from) {
  for (std::size_t index = std::size_t{from} + 1; index < directory.size(); ++index) {
    if (isNamed(directory[index], "THINGS") || isNamed(directory[index], "TEXTMAP")) {
      return static_cast<uint32_t>(index - 1);
    }
  }
  return std::nullopt;
}

std::optional<LevelLumps> findLevelLumps(const Directory& directory, uint32_t markerIndex) {
  const std::size_t first = std::size_t{markerIndex} + 1;
  const std::size_t end = directory.size();
  if (first < end && isNamed(directory[first], "TEXTMAP")) {
    return LevelLumps{directory[first].lump, LevelFormat::Udmf};
  }
  std::optional<LevelLumps> found;
  for (std::size_t i = first; i < end && i < first + kThingsWindow; ++i) {
    if (isNamed(directory[i], "THINGS")) {
      found = LevelLumps{directory[i].lump, LevelFormat::Doom};
      break;
    }
  }
  if (!found) return std::nullopt;
  // The BEHAVIOR window ends where another level's lumps begin.
  bool thingsSeen = false;
  for (std::size_t i = first; i < end && i < first + kBehaviorWindow; ++i) {
    const DirectoryEntry& entry = directory[i];
    if (isNamed(entry, "TEXTMAP") || isNamed(entry, "ENDMAP")) break;
    if (isNamed(entry, "THINGS")) {
      if (thingsSeen) break;
      thingsSeen = true;
    }
    if (isNamed(entry, "BEHAVIOR")) {
      found->format = LevelFormat::Hexen;
      break;
    }
  }
  return found;
}

std::vector<LumpEntry> findLumps(const Directory& directory, std::string_view upperName) {
  std::vector<LumpEntry> lumps;
  for (const DirectoryEntry& entry : directory) {
    if (isNamed(entry, upperName)) lumps.push_back(entry.lump);
  }
  return lumps;
}

}  // namespace veskar

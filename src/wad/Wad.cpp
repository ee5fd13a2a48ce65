#include "wad/Wad.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "io/Ascii.h"

namespace veskar {

namespace {

// Field offsets of the on-disk records, little-endian.
constexpr std::size_t kHeaderLumpCount = 4;  // bytes 0-3 are the identification
constexpr std::size_t kHeaderDirectoryOffset = 8;
constexpr std::size_t kEntryFilePosition = 0;
constexpr std::size_t kEntrySizeField = 4;
constexpr std::size_t kEntryName = 8;

constexpr std::size_t kThingsWindow = 10;
// A Hexen-format level has BEHAVIOR among the entries that follow its marker.
constexpr std::size_t kBehaviorWindow = 11;
static_assert(kBehaviorWindow < DirectoryWalk::kLookahead);

// The length of a stored name: its bytes up to the first zero, at most 8.
std::size_t nameLength(const unsigned char* name) {
  uint64_t word;
  std::memcpy(&word, name, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  // The high bit of each byte that is zero (the lowest such byte is exact).
  const uint64_t zeros = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
  return zeros == 0 ? kLumpNameChars : static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
}

}  // namespace

WadHeader decodeWadHeader(const unsigned char (&raw)[kHeaderSize]) {
  FileKind kind = FileKind::Other;
  if (std::memcmp(raw, "IWAD", 4) == 0 || std::memcmp(raw, "PWAD", 4) == 0) kind = FileKind::Wad;
  if (std::memcmp(raw, "PK\x03\x04", 4) == 0 || std::memcmp(raw, "PK\x05\x06", 4) == 0) kind = FileKind::Zip;
  return {kind, readLe32(raw + kHeaderLumpCount), readLe32(raw + kHeaderDirectoryOffset)};
}

WadHeader readWadHeader(ByteReader& wad) {
  unsigned char raw[kHeaderSize] = {};
  wad.seek(0);
  wad.readSome(raw, sizeof raw);  // a short read leaves zeros
  return decodeWadHeader(raw);
}

LumpEntry entryLump(const unsigned char* entry) {
  return {readLe32(entry + kEntryFilePosition), readLe32(entry + kEntrySizeField)};
}

std::string_view entryName(const unsigned char* entry) {
  return {reinterpret_cast<const char*>(entry + kEntryName), nameLength(entry + kEntryName)};
}

bool isNamed(const unsigned char* entry, std::string_view upperName) {
  // Most entries differ in their first byte.
  const unsigned char* name = entry + kEntryName;
  const std::size_t n = upperName.size();
  if (n > kLumpNameChars || (n < kLumpNameChars && name[n] != '\0')) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (upperAscii(static_cast<char>(name[i])) != upperName[i]) return false;
  }
  return true;
}

DirectoryWalk::DirectoryWalk(ByteReader& wad, const WadHeader& header)
    : wad_(wad),
      fileAt_(header.directoryOffset),
      // Positions are 32-bit: no entry can start past 4 GiB.
      remaining_(std::min<uint64_t>(header.lumpCount,
                                    (uint64_t{UINT32_MAX} + 1 - header.directoryOffset) / kEntrySize)),
      buffer_(new unsigned char[(kBlockEntries + kLookahead) * kEntrySize]) {}

const unsigned char* DirectoryWalk::fill(std::size_t ahead) {
  // The entries from the current one on move to the front; a block follows.
  const std::size_t kept = end_ > at_ ? end_ - at_ : 0;
  std::memmove(buffer_.get(), buffer_.get() + (end_ - kept) * kEntrySize, kept * kEntrySize);
  first_ += at_;
  at_ = 0;
  end_ = kept;
  if (remaining_ > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kBlockEntries, remaining_));
    wad_.seek(fileAt_);
    const std::size_t got = wad_.readSome(buffer_.get() + end_ * kEntrySize, want * kEntrySize) / kEntrySize;
    fileAt_ += got * kEntrySize;
    end_ += got;
    remaining_ = got < want ? 0 : remaining_ - got;  // the file ends
  }
  return ahead < end_ ? buffer_.get() + ahead * kEntrySize : nullptr;
}

void listLumpNames(DirectoryWalk& walk, std::FILE* console) {
  // Lines are gathered into blocks of a few thousand.
  char lines[1 << 15];
  std::size_t used = 0;
  for (std::size_t n; (n = walk.atHand()) > 0; walk.skip(n)) {
    const unsigned char* entry = walk.entry();
    for (std::size_t i = 0; i < n; ++i, entry += kEntrySize) {
      if (used + kLumpNameChars + 1 > sizeof lines) {
        std::fwrite(lines, 1, used, console);
        used = 0;
      }
      std::memcpy(lines + used, entry + kEntryName, kLumpNameChars);
      used += nameLength(entry + kEntryName);
      lines[used++] = '\n';
    }
  }
  std::fwrite(lines, 1, used, console);
}

bool findLevelMarker(DirectoryWalk& walk, std::string_view storedLevelName) {
  for (; const unsigned char* entry = walk.entry(); walk.next()) {
    if (isNamed(entry, storedLevelName)) return true;
  }
  return false;
}

std::optional<LevelLumps> findLevelLumps(DirectoryWalk& walk, MarkerRule rule) {
  const unsigned char* first = walk.entry(1);
  if (first && isNamed(first, "TEXTMAP")) return LevelLumps{entryLump(first), LevelFormat::Udmf};
  if (rule == MarkerRule::Structure && !(first && isNamed(first, "THINGS"))) return std::nullopt;
  std::optional<LevelLumps> found;
  for (std::size_t ahead = 1; ahead <= kThingsWindow; ++ahead) {
    const unsigned char* entry = walk.entry(ahead);
    if (!entry) break;
    if (isNamed(entry, "THINGS")) {
      found = LevelLumps{entryLump(entry), LevelFormat::Doom};
      break;
    }
  }
  if (!found) return std::nullopt;
  // The BEHAVIOR window ends where another level's lumps begin.
  bool thingsSeen = false;
  for (std::size_t ahead = 1; ahead <= kBehaviorWindow; ++ahead) {
    const unsigned char* entry = walk.entry(ahead);
    if (!entry || isNamed(entry, "TEXTMAP") || isNamed(entry, "ENDMAP")) break;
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

}  // namespace veskar

// Whole runs of both programs on PK3 archives built from the input, in a
// scratch directory. The first byte chooses the mode (bits 0-1: the level
// MAP01, /A, /L), with bit 2 whether the rest is the archive's bytes as they
// are, and with bits 3-4 the game (single play, /COOP, /DM, or /MAGE, which
// veskar refuses); otherwise the rest is a list of entries, each
//   flags (1 byte), name length (1 byte), name, data length (2 bytes,
//   little-endian), data
// with the flags: bit 0 stored, bit 1 the data as the compressed bytes
// (a deflate stream as it stands), bit 2 ZIP64 fields, bit 3 a data
// descriptor, bit 4 a wrong CRC-32, bit 5 encrypted, bit 6 a size one too
// large, bit 7 a ZIP64 end record for the whole archive.
// Traps on: a status other than 0, 1 or 255; an archive that a run changed;
// and a refused one-level run that touched an output file.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "app/Driver.h"
#include "support/ZipBuilder.h"

namespace {

std::string readAll(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeAll(const char* name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string archiveOf(const uint8_t* data, std::size_t size) {
  veskartest::ZipBuilder zip;
  bool zip64End = false;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t flags = data[at];
    const std::size_t nameLength = data[at + 1];
    at += 2;
    if (at + nameLength + 2 > size) break;
    const std::string name(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    const std::size_t dataLength = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
    at += 2;
    const std::string bytes(reinterpret_cast<const char*>(data + at), dataLength);
    at += dataLength;
    veskartest::ZipEntryOptions options;
    options.deflated = !(flags & 0x01);
    options.precompressed = flags & 0x02;
    options.zip64 = flags & 0x04;
    options.dataDescriptor = flags & 0x08;
    if (flags & 0x10) options.crc32 = 0x01234567u;
    if (flags & 0x20) options.flags = 1;
    if (flags & 0x40) options.size = bytes.size() + 1;
    zip64End = zip64End || (flags & 0x80);
    zip.entry(name, bytes, options);
  }
  if (zip64End) zip.zip64End();
  return zip.build();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  veskarfuzz::enterScratchDirectory();
  if (size < 1) return 0;
  const char* const modes[] = {"map01", "/A", "/L", "map01"};
  const char* mode = modes[data[0] & 0x03];
  const std::string archive = (data[0] & 0x04) ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                               : archiveOf(data + 1, size - 1);
  for (veskar::MapFormat format : {veskar::MapFormat::Doom, veskar::MapFormat::Hexen}) {
    veskarfuzz::clearScratchDirectory();
    writeAll("mod.pk3", archive);
    writeAll("MAP01.txt", "an earlier report");
    std::FILE* console = std::tmpfile();
    if (!console) return 0;
    const char* const games[] = {nullptr, "/COOP", "/DM", "/MAGE"};
    const char* game = std::strcmp(mode, "/L") == 0 ? nullptr : games[(data[0] >> 3) & 0x03];
    const char* argv[] = {"veskar", "mod.pk3", mode, game, nullptr};
    const int status = veskar::runVeskar(format, game ? 4 : 3, argv, console);
    if (status != 0 && status != 1 && status != 255) __builtin_trap();
    if (readAll("mod.pk3") != archive) __builtin_trap();
    // A run refused before the level's files: nothing of them is touched.
    std::rewind(console);
    std::string text(1 << 16, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), console));
    std::fclose(console);
    const bool refused = text.find("cannot be read: ") != std::string::npos && text.find("Writing data") == std::string::npos;
    if (std::strcmp(mode, "map01") == 0 && refused) {
      if (readAll("MAP01.txt") != "an earlier report" || std::filesystem::exists("thingdat.txt")) __builtin_trap();
    }
  }
  return 0;
}

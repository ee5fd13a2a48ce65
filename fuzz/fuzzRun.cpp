// A whole run of both programs in a scratch directory. The input is split as
//   level-name length (1 byte, up to 15), level name, definition file length
//   (2 bytes, little-endian), definition file, WAD file.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "app/Driver.h"
#include "io/ByteReader.h"

namespace {

void writeFile(const char* name, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

char scratch[] = "/tmp/veskar-fuzz-XXXXXX";

void removeScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

// The runs write their reports into the current directory: a fresh one.
void enterScratchDirectory() {
  static bool entered = false;
  if (entered) return;
  if (!mkdtemp(scratch) || chdir(scratch) != 0) std::abort();
  std::atexit(removeScratchDirectory);
  entered = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  enterScratchDirectory();
  if (size < 3) return 0;
  std::size_t nameLength = data[0] & 0x0F;
  if (size < 1 + nameLength + 2) return 0;
  std::string level(reinterpret_cast<const char*>(data + 1), nameLength);
  if (level.find('\0') != std::string::npos) return 0;  // not expressible on a command line
  const uint8_t* rest = data + 1 + nameLength;
  std::size_t restSize = size - 1 - nameLength;
  std::size_t defsSize = veskar::readLe16(rest);
  rest += 2;
  restSize -= 2;
  if (defsSize > restSize) defsSize = restSize;
  writeFile("veskar3x.dat", rest, defsSize);
  writeFile("in.wad", rest + defsSize, restSize - defsSize);
  for (veskar::MapFormat format : {veskar::MapFormat::Doom, veskar::MapFormat::Hexen}) {
    const char* argv[] = {"veskar", "in.wad", level.c_str(), nullptr};
    int status = veskar::runVeskar(format, 3, argv, veskarfuzz::nullConsole());
    if (status != 0 && status != 1 && status != 255) __builtin_trap();
  }
  return 0;
}

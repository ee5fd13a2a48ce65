// A whole run of both programs in a scratch directory. The input is split as
//   set-up and level-name length (1 byte: the low 4 bits the length, up to
//   15, the high 4 bits the set-up below), level name, definition file
//   length (2 bytes, little-endian), definition file, WAD file.
// The set-ups put the inputs where an output file would go, by name or by
// link, make them something other than a regular file, put a FIFO where an
// output goes (read by a thread of this process, or by nobody), or give the
// definition file's bytes as the patch file beside the WAD too; or run with
// /DROPS, /A, /COOP or a check whose limits are the definition file's bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/Driver.h"
#include "app/OutputNames.h"
#include "io/Ascii.h"
#include "io/ByteReader.h"

namespace {

void writeFile(const char* name, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Returns the WAD path the run is given.
std::string arrangeInputs(unsigned setup, const std::string& level) {
  // The level's file names, as the programs make them.
  const std::string stem = veskar::outputFileName(veskar::upperCased(level).substr(0, 8), "");
  std::error_code ignored;
  switch (setup) {
    case 1:
      std::filesystem::rename("in.wad", "thingdat.txt", ignored);
      return "thingdat.txt";
    case 2:
      std::filesystem::rename("in.wad", stem + ".txt", ignored);
      return "./" + stem + ".txt";
    case 3:
      std::filesystem::create_symlink("in.wad", stem + ".sum", ignored);
      break;
    case 4:
      std::filesystem::create_hard_link("veskar3x.dat", "thingdat.txt", ignored);
      break;
    case 5:
      std::filesystem::remove("veskar3x.dat", ignored);
      std::filesystem::create_symlink("/dev/zero", "veskar3x.dat", ignored);
      break;
    case 6:
      std::filesystem::remove("in.wad", ignored);
      std::filesystem::create_directory("in.wad", ignored);
      break;
    case 7:
      std::filesystem::remove("in.wad", ignored);
      mkfifo("in.wad", 0600);
      break;
    case 8:
      mkfifo((stem + ".txt").c_str(), 0600);  // nobody reads it
      break;
    case 9:
      mkfifo("thingdat.txt", 0600);  // read by a FifoReader
      break;
    case 10:
      std::filesystem::copy_file("veskar3x.dat", "in.deh", ignored);
      break;
  }
  return "in.wad";
}

// A reader of the FIFO thingdat.txt for the length of one run, as a process
// that reads the listing would: its end is open before the run starts, and a
// thread drains it until the run is over.
class FifoReader {
 public:
  FifoReader() : fd_(open("thingdat.txt", O_RDONLY | O_NONBLOCK)) {
    if (fd_ < 0) return;
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    thread_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) continue;
        if (runOver_) return;
        usleep(1000);  // no writer yet, or between two
      }
    });
  }
  ~FifoReader() {
    runOver_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_;
  std::atomic<bool> runOver_{false};
  std::thread thread_;
};

// The command line: the level alone, or with the options that change what
// is counted; the definition file's bytes are the limits of a check too.
std::vector<const char*> argumentsOf(unsigned setup, const std::string& wadPath, const std::string& level) {
  std::vector<const char*> arguments = {"veskar", wadPath.c_str(), setup == 12 || setup == 14 ? "/A" : level.c_str()};
  if (setup == 11 || setup == 12) arguments.push_back("/DROPS");
  if (setup == 13 || setup == 14) arguments.push_back("/CHECK=veskar3x.dat");
  if (setup == 14) arguments.push_back("/COOP");
  arguments.push_back(nullptr);
  return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  veskarfuzz::enterScratchDirectory();
  veskarfuzz::clearScratchDirectory();
  if (size < 3) return 0;
  const unsigned setup = data[0] >> 4;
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
  // Most inputs are made WADs, so that the runs reach the directory walk:
  // the first four bytes become "PWAD" unless they name a WAD already or the
  // level name is 15 bytes long.
  std::string wad(reinterpret_cast<const char*>(rest + defsSize), restSize - defsSize);
  const bool isWad = wad.compare(0, 4, "IWAD") == 0 || wad.compare(0, 4, "PWAD") == 0;
  if (!isWad && nameLength != 15) wad.replace(0, std::min<std::size_t>(4, wad.size()), "PWAD");
  writeFile("in.wad", reinterpret_cast<const uint8_t*>(wad.data()), wad.size());
  const std::string wadPath = arrangeInputs(setup, level);
  const std::vector<const char*> arguments = argumentsOf(setup, wadPath, level);
  for (veskar::MapFormat format : {veskar::MapFormat::Doom, veskar::MapFormat::Hexen}) {
    std::unique_ptr<FifoReader> reader;
    if (setup == 9) reader = std::make_unique<FifoReader>();
    int status = veskar::runVeskar(format, static_cast<int>(arguments.size()) - 1, arguments.data(), veskarfuzz::nullConsole());
    if (status != 0 && status != 1 && status != 255 && !(status == 3 && setup >= 13)) __builtin_trap();
  }
  return 0;
}

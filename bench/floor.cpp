// The floor a run of the programs is measured against: the same I/O with
// nothing computed, in plain system calls. Reads the whole WAD with 1 MiB
// reads, then creates each named file and writes the given number of bytes
// into it with 1 MiB writes.
//   floor WAD [FILE BYTES]...
//   floor WAD @LIST        the FILE BYTES pairs read from LIST, one a line
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 20;

// The FILE BYTES pairs of a list file, read with one read.
std::vector<std::pair<std::string, unsigned long long>> listed(const char* path) {
  std::vector<std::pair<std::string, unsigned long long>> files;
  std::FILE* list = std::fopen(path, "r");
  if (!list) return files;
  char name[4096];
  for (unsigned long long bytes; std::fscanf(list, "%4095s %llu", name, &bytes) == 2;) files.emplace_back(name, bytes);
  std::fclose(list);
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, unsigned long long>> files;
  if (argc == 3 && argv[2][0] == '@') {
    files = listed(argv[2] + 1);
  } else if (argc >= 2 && argc % 2 == 0) {
    for (int i = 2; i < argc; i += 2) files.emplace_back(argv[i], std::strtoull(argv[i + 1], nullptr, 10));
  } else {
    std::fprintf(stderr, "usage: floor WAD [FILE BYTES]... | floor WAD @LIST\n");
    return 2;
  }
  static char block[kBlock];
  std::memset(block, 'x', sizeof block);
  const int wad = open(argv[1], O_RDONLY);
  if (wad < 0) return 1;
  for (ssize_t n; (n = read(wad, block, kBlock)) > 0;) {
  }
  close(wad);
  std::memset(block, 'x', sizeof block);
  for (const auto& [name, bytes] : files) {
    const int out = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return 1;
    for (unsigned long long left = bytes; left > 0;) {
      const std::size_t n = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
      const ssize_t written = write(out, block, n);
      if (written <= 0) return 1;
      left -= static_cast<unsigned long long>(written);
    }
    if (close(out) != 0) return 1;
  }
  return 0;
}

// The floor a run of the programs is measured against: the same I/O with
// nothing computed. Reads the whole WAD with 1 MiB reads, then creates each
// named file and writes the given number of bytes into it with 1 MiB writes.
//   floor WAD [FILE BYTES]...
//   floor WAD @LIST        the FILE BYTES pairs read from LIST, one a line
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, unsigned long long>> files;
  if (argc == 3 && argv[2][0] == '@') {
    std::ifstream list(argv[2] + 1);
    std::string name;
    for (unsigned long long bytes; list >> name >> bytes;) files.emplace_back(name, bytes);
  } else if (argc >= 2 && argc % 2 == 0) {
    for (int i = 2; i < argc; i += 2) files.emplace_back(argv[i], std::strtoull(argv[i + 1], nullptr, 10));
  } else {
    std::fprintf(stderr, "usage: floor WAD [FILE BYTES]... | floor WAD @LIST\n");
    return 2;
  }
  constexpr std::size_t kBlock = 1 << 20;
  std::vector<char> block(kBlock, 'x');
  std::FILE* wad = std::fopen(argv[1], "rb");
  if (!wad) return 1;
  std::setvbuf(wad, nullptr, _IONBF, 0);
  while (std::fread(block.data(), 1, kBlock, wad) == kBlock) {
  }
  std::fclose(wad);
  for (const auto& [name, bytes] : files) {
    std::FILE* out = std::fopen(name.c_str(), "wb");
    if (!out) return 1;
    std::setvbuf(out, nullptr, _IONBF, 0);
    for (unsigned long long left = bytes; left > 0;) {
      const std::size_t n = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
      if (std::fwrite(block.data(), 1, n, out) != n) return 1;
      left -= n;
    }
    if (std::fclose(out) != 0) return 1;
  }
  return 0;
}

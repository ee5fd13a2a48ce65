// Our inflate and zlib's on the same raw deflate stream, in-process, taken
// in turn round by round; each output goes in pieces of 256 KiB to a sink
// that drops it. Prints the median milliseconds of each.
//   inflateSpeed STREAM.deflate [ROUNDS]
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "inflate/Inflate.h"

namespace {

// Hands out the string piece by piece and returns 0 once it is used up. It keeps only a reference,
// so the string must outlive the source.
class MemorySource : public veskar::InflateSource {
 public:
  explicit MemorySource(const std::string& bytes) : bytes_(bytes) {}
  std::size_t read(unsigned char* dst, std::size_t n) override {
    const std::size_t take = std::min(n, bytes_.size() - at_);
    std::memcpy(dst, bytes_.data() + at_, take);
    at_ += take;
    return take;
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// Counts what it is given and accepts every piece, so the decoder's own work is nearly all that
// gets timed.
class DropSink : public veskar::InflateSink {
 public:
  bool write(const unsigned char*, std::size_t n) override {
    bytes += n;
    return true;
  }
  uint64_t bytes = 0;
};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The time covers setting up the source and sink as well as decoding. A decoding error ends the
// program with status 1, so a failed run never enters the medians.
double ours(const std::string& stream, uint64_t& bytes) {
  const auto start = std::chrono::steady_clock::now();
  MemorySource source(stream);
  DropSink sink;
  if (veskar::inflate(source, sink).error) std::exit(1);
  bytes = sink.bytes;
  return seconds(start);
}

double zlibs(const std::string& stream, std::vector<unsigned char>& chunk) {
  const auto start = std::chrono::steady_clock::now();
  z_stream z{};
  // Negative window bits select raw deflate, without a zlib header or trailer, with a 32 KiB
  // window.
  inflateInit2(&z, -15);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  int status;
  // The whole input is handed over at once, so each turn only renews the output space, overwriting
  // the previous piece. A truncated stream ends the loop with a status other than Z_STREAM_END.
  do {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&z, Z_NO_FLUSH);
  } while (status == Z_OK);
  inflateEnd(&z);
  if (status != Z_STREAM_END) std::exit(1);
  return seconds(start);
}

// Takes a copy, so sorting leaves the caller's order alone. Of 11 times it returns the sixth
// smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: inflateSpeed STREAM.deflate [ROUNDS]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string stream = read.str();
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 11;
  std::vector<unsigned char> chunk(1 << 18);
  std::vector<double> ourTimes, zlibTimes;
  uint64_t bytes = 0;
  // Runs one round more than asked, since round 0 is dropped: 11 rounds mean 12 runs of each
  // decoder.
  for (int round = 0; round < rounds + 1; ++round) {
    const double a = ours(stream, bytes);
    const double b = zlibs(stream, chunk);
    if (round == 0) continue;  // warm-up
    ourTimes.push_back(a);
    zlibTimes.push_back(b);
  }
  std::printf("%llu bytes: ours %.2f ms, zlib %.2f ms\n", static_cast<unsigned long long>(bytes),
              median(ourTimes) * 1000, median(zlibTimes) * 1000);
  return 0;
}

// Arbitrary bytes as a raw deflate stream, inflated by our inflate and by
// zlib: the same bytes out, and each refuses what the other refuses. The
// first byte sets the size of the pieces the stream is handed over in; the
// output is compared up to 4 MiB.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "inflate/Inflate.h"

namespace {

constexpr std::size_t kLimit = 4 << 20;

class PieceSource : public veskar::InflateSource {
 public:
  PieceSource(const uint8_t* data, std::size_t size, std::size_t piece) : data_(data), size_(size), piece_(piece) {}
  std::size_t read(unsigned char* dst, std::size_t n) override {
    const std::size_t take = std::min({n, piece_, size_ - at_});
    std::memcpy(dst, data_ + at_, take);
    at_ += take;
    return take;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// Keeps the output up to the limit, then stops the inflate.
class LimitedSink : public veskar::InflateSink {
 public:
  bool write(const unsigned char* data, std::size_t n) override {
    const std::size_t take = std::min(n, kLimit - out.size());
    out.append(reinterpret_cast<const char*>(data), take);
    return out.size() < kLimit;
  }
  std::string out;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = data[0] < 128 ? 1 + data[0] : 65536;
  ++data;
  --size;

  PieceSource source(data, size, piece);
  LimitedSink ours;
  const veskar::InflateResult result = veskar::inflate(source, ours);
  // Every byte the sink kept was handed to it, a refused piece's included.
  if (result.written < ours.out.size()) __builtin_trap();

  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return 0;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  std::string theirs;
  int status;
  do {
    static char chunk[1 << 16];
    const std::size_t room = std::min(sizeof chunk, kLimit - theirs.size());
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = static_cast<uInt>(room);
    status = inflate(&z, Z_NO_FLUSH);
    theirs.append(chunk, room - z.avail_out);
  } while (status == Z_OK && theirs.size() < kLimit);
  inflateEnd(&z);

  if (result.stopped || theirs.size() >= kLimit) {
    // Either stopped at the limit: what both made up to there is the same.
    const std::size_t common = std::min(ours.out.size(), theirs.size());
    if (ours.out.compare(0, common, theirs, 0, common) != 0) __builtin_trap();
    return 0;
  }
  const bool zlibRead = status == Z_STREAM_END;
  const bool weRead = result.error == nullptr;
  if (zlibRead != weRead) __builtin_trap();
  if (weRead && ours.out != theirs) __builtin_trap();
  return 0;
}

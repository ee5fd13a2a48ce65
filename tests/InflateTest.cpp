// Our inflate against zlib's: the same bytes for every kind of stream, and a
// reason for every kind of damage, where zlib refuses the stream too.
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <random>
#include <string>

#include "inflate/Inflate.h"
#include "support/ZipBuilder.h"
#include "zip/Crc32.h"

using veskartest::deflateRaw;

namespace {

// The stream handed over `piece` bytes at a time.
class StringSource : public veskar::InflateSource {
 public:
  // The string is held by reference, so it must outlive the source; `ours` has its stream for the
  // whole of the call.
  StringSource(const std::string& bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  std::size_t read(unsigned char* dst, std::size_t n) override {
    // The least of the room offered, the piece size and what is left, so the end of the data shows
    // as a read of 0. Ten bytes in pieces of 7 come as 7, 3 and then 0, given room for 7.
    const std::size_t take = std::min({n, piece_, bytes_.size() - at_});
    std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
              bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + take), dst);
    at_ += take;
    return take;
  }

 private:
  const std::string& bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

class StringSink : public veskar::InflateSink {
 public:
  bool write(const unsigned char* data, std::size_t n) override {
    out.append(reinterpret_cast<const char*>(data), n);
    return true;
  }
  std::string out;
};

struct Inflated {
  std::string out;
  const char* error = nullptr;
};

// With the default piece of SIZE_MAX, a read is bounded by the room offered and the data left
// alone. The written count is compared with the sink on refused streams too, so an error must
// still account for the bytes passed on before it.
Inflated ours(const std::string& stream, std::size_t piece = SIZE_MAX) {
  StringSource source(stream, piece);
  StringSink sink;
  const veskar::InflateResult result = veskar::inflate(source, sink);
  EXPECT_EQ(result.written, sink.out.size());
  return {sink.out, result.error};
}

// zlib's output, or none when it refuses the stream or it ends too soon.
std::optional<std::string> zlibs(const std::string& stream) {
  // Zeroed fields make zlib use its own allocator, and must be set before inflateInit2 reads them.
  z_stream z{};
  // A negative window size means raw deflate, without zlib's header and checksum; 15 stands for a
  // window of 2^15 bytes, 32 KiB.
  inflateInit2(&z, -15);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  int status;
  // The whole input is given at once and never refilled. When a stream is cut short, zlib comes to
  // a call that can make no progress and returns Z_BUF_ERROR, which ends the loop.
  do {
    char chunk[1 << 16];
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  } while (status == Z_OK);
  inflateEnd(&z);
  // Bytes decoded before the damage are dropped here, so a caller sees either a complete stream's
  // output or nothing.
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

std::string randomBytes(std::size_t size, unsigned seed, int alphabet = 256) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  // An alphabet of 4 gives the letters a to d, while 256 wraps past the top of a byte and reaches
  // every value. The sequence of std::mt19937 is fixed by the standard, so a seed gives the same
  // data everywhere.
  for (char& c : out) c = static_cast<char>('a' + random() % static_cast<unsigned>(alphabet));
  return out;
}

// Copies that reach back over every distance code's range and have every
// length code's lengths, between literals; the longest reach across the
// 32 KiB window, many times over the output's pieces.
std::string copiesOfEveryReach(std::size_t size) {
  std::mt19937 random(7);
  // More than the longest reach of 32768, so the first copy already has enough bytes behind it.
  std::string out = randomBytes(40000, 3);
  // The first and last distance of each distance code: 9 and 12 belong to one code, 13 and 16 to
  // the next.
  const uint32_t reaches[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16, 17, 24, 25, 32, 33, 48, 49, 64, 65, 96,
                              97, 128, 129, 192, 193, 256, 257, 384, 385, 512, 513, 768, 769, 1024, 1025,
                              1536, 1537, 2048, 2049, 3072, 3073, 4096, 4097, 6144, 6145, 8192, 8193, 12288,
                              12289, 16384, 16385, 24576, 24577, 32768};
  // The size is tested before a copy and its literals are added, so the result can run up to 260
  // bytes past it.
  for (std::size_t i = 0; out.size() < size; ++i) {
    const uint32_t reach = reaches[i % std::size(reaches)];
    // Runs through 3 to 258, the shortest and longest copy deflate can express.
    const std::size_t length = 3 + i % 256;
    // Byte by byte, because a copy may overlap its own output: at i = 1 the reach is 2 and the
    // length 4, so a tail of "ab" grows by "abab". The index follows the growing size and keeps
    // the distance constant.
    for (std::size_t k = 0; k < length; ++k) out += out[out.size() - reach];
    for (int k = 0; k < 3; ++k) out += static_cast<char>(random());
  }
  return out;
}

TEST(Inflate, GivesZlibsBytesForEveryKindOfStream) {
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"nothing", ""},
      {"one byte", "x"},
      {"text", std::string(3000, ' ') + "thing { type = 3004; x = 1.5; }\n" + randomBytes(5000, 1, 20)},
      {"random bytes", randomBytes(200000, 2)},
      {"one byte repeated", std::string(700000, 'z')},
      {"short patterns", [] {
         // Runs of 2 to 7 equal letters, "aa", "bbb", "cccc" and so on; the pairing of length and
         // letter comes round again after 30 runs.
         std::string s;
         for (int i = 0; i < 20000; ++i) s += std::string(static_cast<std::size_t>(2 + i % 6), static_cast<char>('a' + i % 5));
         return s;
       }()},
      {"copies of every reach and length, over many pieces", copiesOfEveryReach(1500000)},
  };
  // In zlib's terms, Z_HUFFMAN_ONLY makes no copies, Z_RLE copies from distance 1 only and Z_FIXED
  // avoids dynamic blocks. Level 0 below adds stored blocks.
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (const Case& c : cases) {
    for (int level : {0, 1, 6, 9}) {
      for (int strategy : strategies) {
        const std::string stream = deflateRaw(c.data, level, strategy);
        const Inflated whole = ours(stream);
        EXPECT_EQ(whole.error, nullptr) << c.what << " level " << level << " strategy " << strategy;
        // Compared inside EXPECT_TRUE, so that a mismatch doesn't print as much as 1.5 million
        // bytes.
        EXPECT_TRUE(whole.out == c.data) << c.what << " level " << level << " strategy " << strategy;
      }
    }
    // Pieces of odd sizes: the bit buffer is filled across them.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4099}}) {
      // One-byte pieces cost a read call per byte, so the larger inputs go without them; the short
      // patterns, at about 90000 bytes, still get them.
      if (piece == 1 && c.data.size() > 100000) continue;
      EXPECT_TRUE(ours(deflateRaw(c.data, 6), piece).out == c.data) << c.what << " in pieces of " << piece;
    }
  }
}

TEST(Inflate, ReadsNothingAfterTheFinalBlock) {
  const std::string stream = deflateRaw("level", 6) + "trailing bytes";
  EXPECT_EQ(ours(stream).out, "level");
  EXPECT_EQ(ours(stream).error, nullptr);
}

// Writes a bit stream as deflate packs it: fields from their lowest bit,
// Huffman codes from their highest.
class BitWriter {
 public:
  // The lowest bit goes first: bits(6, 3) puts 0, 1, 1, where code(6, 3) puts 1, 1, 0.
  BitWriter& bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) put((value >> i) & 1);
    return *this;
  }
  BitWriter& code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) put((code >> i) & 1);
    return *this;
  }
  // Doesn't align to a byte by itself. The stored blocks below write 1 + 2 + 5 header bits first,
  // so their lengths and data start on a byte boundary.
  BitWriter& bytes(const std::string& raw) {
    for (char c : raw) bits(static_cast<unsigned char>(c), 8);
    return *this;
  }
  // The fixed Huffman code of a literal/length symbol.
  BitWriter& fixed(int symbol) {
    // The four ranges of deflate's fixed code: 'a' (97) becomes 0x91 in 8 bits, 256 becomes seven
    // zero bits, and 286 becomes 0xC6 in 8 bits, a code that exists but has no meaning.
    if (symbol < 144) return code(0x30 + static_cast<uint32_t>(symbol), 8);
    if (symbol < 256) return code(0x190 + static_cast<uint32_t>(symbol - 144), 9);
    if (symbol < 280) return code(static_cast<uint32_t>(symbol - 256), 7);
    return code(0xC0 + static_cast<uint32_t>(symbol - 280), 8);
  }
  std::string done() const {
    std::string out = bytes_;
    // An unfinished last byte goes out with zeros in its upper bits; the writer itself is left
    // unchanged.
    if (used_ > 0) out += static_cast<char>(last_);
    return out;
  }

 private:
  void put(uint32_t bit) {
    // Bits fill a byte from the bottom: a final block of fixed codes starts 1, 1, 0, which makes
    // 0x03 so far.
    last_ = static_cast<unsigned char>(last_ | (bit << used_));
    if (++used_ == 8) {
      bytes_ += static_cast<char>(last_);
      last_ = 0;
      used_ = 0;
    }
  }
  std::string bytes_;
  unsigned char last_ = 0;
  int used_ = 0;
};

// A dynamic block's header: counts, then the code lengths code's lengths in
// their order of storage.
BitWriter dynamicHeader(int literals, int distances, const std::vector<int>& codeLengthLengths) {
  BitWriter w;
  // Final flag, type 2, then the counts less their minimums: 287 literals are stored as 30, and 31
  // distances as 30. Counts below 257 and 1 would wrap.
  w.bits(1, 1).bits(2, 2).bits(static_cast<uint32_t>(literals - 257), 5).bits(static_cast<uint32_t>(distances - 1), 5);
  // Four bits hold 0 to 15, so the list must have 4 to 19 lengths.
  w.bits(static_cast<uint32_t>(codeLengthLengths.size() - 4), 4);
  for (int length : codeLengthLengths) w.bits(static_cast<uint32_t>(length), 3);
  return w;
}

// A dynamic block's header whose only codes are 'a' and the end of block,
// each of `length` bits (1 or 2), and no distance: its code lengths code is
// 0, the length, 17 and 18, two bits each (codes 00, 01, 10 and 11).
BitWriter aAndEndOfBlock(int length) {
  const std::size_t stored = length == 1 ? 17 : 15;  // where the length's code length is stored
  std::vector<int> lengths(stored + 1, 0);
  for (std::size_t at : {std::size_t{1}, std::size_t{2}, std::size_t{3}, stored}) lengths[at] = 2;
  BitWriter w = dynamicHeader(257, 1, lengths);
  w.code(3, 2).bits(97 - 11, 7).code(1, 2);                    // 97 zeros, 'a'
  w.code(3, 2).bits(138 - 11, 7).code(3, 2).bits(20 - 11, 7);  // 158 zeros
  return w.code(1, 2).code(0, 2);                              // the end of block, no distance
}

TEST(Inflate, RefusesEveryKindOfDamageWithItsReason) {
  const std::string good = deflateRaw(randomBytes(3000, 9, 4), 9);
  // A code lengths code of symbols 16, 17, 18 and 0 (the first four in the
  // order of storage), 2 bits each: symbol 0 is code 00, 16 is 01, 17 is 10
  // and 18 is 11.
  const std::vector<int> repeatsFirst = {2, 2, 2, 2};
  struct Case {
    const char* what;
    std::string stream;
    const char* reason;
  } cases[] = {
      {"no data", "", "the data ends before the stream does"},
      {"a stream cut short", good.substr(0, good.size() - 2), "the data ends before the stream does"},
      {"a stored block cut short", BitWriter().bits(1, 1).bits(0, 2).bits(0, 5).bits(5, 16).bits(0xFFFA, 16).bytes("ab").done(),
       "the data ends before the stream does"},
      {"block type 3", BitWriter().bits(1, 1).bits(3, 2).bits(0, 13).done(), "an invalid block type"},
      {"a stored length and its complement that differ",
       BitWriter().bits(1, 1).bits(0, 2).bits(0, 5).bits(5, 16).bits(5, 16).bytes("abcde").done(),
       "a stored block whose length is damaged"},
      {"287 literal/length codes", dynamicHeader(287, 1, {0, 0, 0, 0}).bits(0, 16).done(),
       "too many length or distance codes"},
      {"31 distance codes", dynamicHeader(257, 31, {0, 0, 0, 0}).bits(0, 16).done(),
       "too many length or distance codes"},
      {"an over-subscribed code lengths code", dynamicHeader(257, 1, {1, 1, 1, 1}).bits(0, 16).done(),
       "an invalid code lengths code"},
      {"an incomplete code lengths code", dynamicHeader(257, 1, {1, 0, 0, 0}).bits(0, 16).done(),
       "an invalid code lengths code"},
      {"no code lengths code at all", dynamicHeader(257, 1, {0, 0, 0, 0}).bits(0, 16).done(),
       "an invalid code lengths code"},
      {"a repeat before the first length", dynamicHeader(257, 1, repeatsFirst).code(1, 2).bits(0, 2).bits(0, 16).done(),
       "a code length repeated before the first"},
      // Symbol 17, zeros 3 + 7 = 10 at a time, past the 258 lengths.
      {"more lengths than codes",
       [&] {
         BitWriter w = dynamicHeader(257, 1, repeatsFirst);
         for (int i = 0; i < 26; ++i) w.code(2, 2).bits(7, 3);
         return w.bits(0, 16).done();
       }(),
       "more code lengths than codes"},
      // Every length 0, so no end-of-block code.
      {"no end-of-block code",
       [&] {
         BitWriter w = dynamicHeader(257, 1, repeatsFirst);
         for (int i = 0; i < 258; ++i) w.code(0, 2);
         return w.bits(0, 16).done();
       }(),
       "no end-of-block code"},
      // Two literal/length codes of 2 bits: half the code space reaches no
      // symbol, which only a single distance code of 1 bit may leave.
      {"an incomplete literal/length code", aAndEndOfBlock(2).code(0, 2).code(1, 2).bits(0, 16).done(),
       "an invalid literal/length code set"},
      {"literal/length code 286", BitWriter().bits(1, 1).bits(1, 2).fixed(286).bits(0, 16).done(),
       "an invalid literal/length code"},
      {"distance code 30", BitWriter().bits(1, 1).bits(1, 2).fixed('a').fixed(257).code(30, 5).bits(0, 16).done(),
       "an invalid distance code"},
      {"a copy from before the first byte", BitWriter().bits(1, 1).bits(1, 2).fixed('a').fixed(257).code(1, 5).bits(0, 16).done(),
       "a distance too far back"},
  };
  for (const Case& c : cases) {
    const Inflated result = ours(c.stream);
    EXPECT_STREQ(result.error, c.reason) << c.what;
    EXPECT_FALSE(zlibs(c.stream)) << c.what << ": zlib reads it";
  }
  // A stream cut short in a block whose code of all zeros is a literal: the
  // zeros past the input's end decode as literals, and none of them may reach
  // the sink, even where the output is handed on (at 32 KiB + 256 KiB).
  {
    BitWriter w = aAndEndOfBlock(1);
    const std::size_t literals = (1 << 15) + (1 << 18) - 10;
    for (std::size_t i = 0; i < literals; ++i) w.code(0, 1);  // 'a'
    const Inflated cut = ours(w.done());
    EXPECT_STREQ(cut.error, "the data ends before the stream does");
    EXPECT_LE(cut.out.size(), literals + 7);
    w.code(1, 1);  // the end of block: the whole stream is read
    EXPECT_EQ(ours(w.done()).out, std::string(literals, 'a'));
  }
  // The same streams are read where they are well formed.
  const std::string copy = BitWriter().bits(1, 1).bits(1, 2).fixed('a').fixed('b').fixed(257).code(1, 5).fixed(256).done();
  EXPECT_EQ(ours(copy).out, "ababa");
  EXPECT_EQ(zlibs(copy), "ababa");
}

TEST(Crc32, IsZlibsOverEveryLengthAndInPieces) {
  const std::string data = randomBytes(5100, 11);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  // Lengths on both sides of 8, 16, 64 and 128; the longest plus the largest offset, 5004, stays
  // inside the 5100 bytes.
  for (std::size_t n : {0, 1, 7, 8, 15, 16, 63, 64, 65, 127, 128, 129, 1000, 4999}) {
    for (std::size_t offset : {0, 1, 5}) {
      const uint32_t expected = static_cast<uint32_t>(crc32(0, bytes + offset, static_cast<uInt>(n)));
      EXPECT_EQ(veskar::updateCrc32(0, bytes + offset, n), expected) << n << " from " << offset;
      // The first result is the start value for the rest: 64 bytes are split as 21 and 43, and
      // lengths 0 and 1 begin with an empty part.
      const uint32_t first = veskar::updateCrc32(0, bytes + offset, n / 3);
      EXPECT_EQ(veskar::updateCrc32(first, bytes + offset + n / 3, n - n / 3), expected) << n << " in two";
    }
  }
}

}  // namespace

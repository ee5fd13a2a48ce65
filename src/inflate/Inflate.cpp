#include "inflate/Inflate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace veskar {

namespace {

// A decoding table entry, packed into 32 bits:
//   bits 0-3    the bits the entry takes from the stream
//   bits 4-7    its kind
//   bits 8-11   extra bits after the code (a length or distance), or a
//               subtable's index bits
//   bits 16-31  the literal, the base of a length or distance, or where a
//               subtable starts
enum Kind : uint32_t { kLiteral = 0, kBase = 1, kEndOfBlock = 2, kSubtable = 3, kInvalid = 4 };

constexpr uint32_t entry(uint32_t bits, Kind kind, uint32_t extra, uint32_t value) {
  return bits | (kind << 4) | (extra << 8) | (value << 16);
}
constexpr uint32_t bitsOf(uint32_t e) { return e & 0xF; }
constexpr uint32_t kindOf(uint32_t e) { return (e >> 4) & 0xF; }
constexpr uint32_t extraOf(uint32_t e) { return (e >> 8) & 0xF; }
constexpr uint32_t valueOf(uint32_t e) { return e >> 16; }

constexpr int kMaxCodeBits = 15;
constexpr int kLiteralTableBits = 10;
constexpr int kDistanceTableBits = 8;
constexpr int kCodeLengthTableBits = 7;
constexpr int kLiteralSymbols = 288;
constexpr int kDistanceSymbols = 32;
// Room for the primary table and one subtable of the longest codes for
// every symbol that may have one.
constexpr int kLiteralTableSize = (1 << kLiteralTableBits) + kLiteralSymbols * (1 << (kMaxCodeBits - kLiteralTableBits));
constexpr int kDistanceTableSize =
    (1 << kDistanceTableBits) + kDistanceSymbols * (1 << (kMaxCodeBits - kDistanceTableBits));

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths code's lengths.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum class Code { Literal, Distance, CodeLength };

// What a symbol of a code decodes to, with `bits` taken for its code.
uint32_t symbolEntry(Code code, int symbol, uint32_t bits) {
  switch (code) {
    case Code::CodeLength: return entry(bits, kLiteral, 0, static_cast<uint32_t>(symbol));
    case Code::Literal:
      if (symbol < 256) return entry(bits, kLiteral, 0, static_cast<uint32_t>(symbol));
      if (symbol == 256) return entry(bits, kEndOfBlock, 0, 0);
      if (symbol < 286) return entry(bits, kBase, kLengthExtra[symbol - 257], kLengthBase[symbol - 257]);
      return entry(bits, kInvalid, 0, 0);
    case Code::Distance:
      if (symbol < 30) return entry(bits, kBase, kDistanceExtra[symbol], kDistanceBase[symbol]);
      return entry(bits, kInvalid, 0, 0);
  }
  return entry(bits, kInvalid, 0, 0);
}

uint32_t reversed(uint32_t code, int bits) {
  uint32_t out = 0;
  for (int i = 0; i < bits; ++i, code >>= 1) out = (out << 1) | (code & 1);
  return out;
}

// Builds the decoding table of a canonical Huffman code from its lengths.
// False for the sets zlib refuses: an over-subscribed code, and an
// incomplete one, but for a literal/length or distance code whose only code
// has 1 bit (a code of no symbol at all, which only a distance code may be,
// decodes nothing).
bool buildTable(const uint8_t* lengths, int symbols, Code code, int tableBits, uint32_t* table) {
  int count[kMaxCodeBits + 1] = {};
  for (int s = 0; s < symbols; ++s) ++count[lengths[s]];
  count[0] = 0;  // no code
  int longest = kMaxCodeBits;
  while (longest > 0 && count[longest] == 0) --longest;
  const uint32_t invalid = entry(1, kInvalid, 0, 0);
  if (longest == 0) {
    if (code == Code::CodeLength) return false;
    std::fill(table, table + (1 << tableBits), invalid);
    return true;
  }
  int left = 1;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    left = (left << 1) - count[len];
    if (left < 0) return false;
  }
  if (left > 0 && (code == Code::CodeLength || longest != 1)) return false;

  const int subBits = std::max(longest - tableBits, 0);
  const uint32_t primarySize = 1u << tableBits;
  // Every slot starts invalid: a table is made again for every block, and
  // an incomplete code leaves slots that no code reaches.
  std::fill(table, table + primarySize, invalid);
  uint32_t nextCode[kMaxCodeBits + 1] = {};
  for (int len = 1, c = 0; len <= kMaxCodeBits; ++len) {
    c = (c + count[len - 1]) << 1;
    nextCode[len] = static_cast<uint32_t>(c);
  }
  uint32_t nextSubtable = primarySize;
  // Codes in canonical order: by length, then by symbol.
  for (int len = 1; len <= longest; ++len) {
    for (int s = 0; s < symbols; ++s) {
      if (lengths[s] != len) continue;
      const uint32_t r = reversed(nextCode[len]++, len);
      if (len <= tableBits) {
        const uint32_t e = symbolEntry(code, s, static_cast<uint32_t>(len));
        for (uint32_t i = r; i < primarySize; i += 1u << len) table[i] = e;
        continue;
      }
      // A longer code: the rest of its bits index the subtable of its first
      // tableBits bits, made when that prefix first occurs.
      uint32_t& slot = table[r & (primarySize - 1)];
      if (kindOf(slot) != kSubtable) {
        slot = entry(static_cast<uint32_t>(tableBits), kSubtable, static_cast<uint32_t>(subBits), nextSubtable);
        std::fill(table + nextSubtable, table + nextSubtable + (1u << subBits), invalid);
        nextSubtable += 1u << subBits;
      }
      uint32_t* sub = table + valueOf(slot);
      const uint32_t e = symbolEntry(code, s, static_cast<uint32_t>(len - tableBits));
      for (uint32_t i = r >> tableBits; i < (1u << subBits); i += 1u << (len - tableBits)) sub[i] = e;
    }
  }
  return true;
}

constexpr std::size_t kInputSize = 1 << 16;
constexpr std::size_t kHistory = 1 << 15;
constexpr std::size_t kChunk = 1 << 18;
// A copy may write up to 8 bytes past its end.
constexpr std::size_t kMargin = 258 + 16;

const char* const kCutShort = "the data ends before the stream does";

// The tables of the fixed Huffman codes, made once. Their codes of symbols
// 286, 287 and of distances 30, 31 are invalid.
struct FixedTables {
  std::unique_ptr<uint32_t[]> literals{new uint32_t[kLiteralTableSize]};
  std::unique_ptr<uint32_t[]> distances{new uint32_t[kDistanceTableSize]};
  FixedTables() {
    uint8_t lengths[kLiteralSymbols];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    buildTable(lengths, kLiteralSymbols, Code::Literal, kLiteralTableBits, literals.get());
    std::fill(lengths, lengths + kDistanceSymbols, 5);
    buildTable(lengths, kDistanceSymbols, Code::Distance, kDistanceTableBits, distances.get());
  }
};

class Inflater {
 public:
  Inflater(InflateSource& in, InflateSink& out)
      : source_(in),
        sink_(out),
        input_(new unsigned char[kInputSize]),
        window_(new unsigned char[kHistory + kChunk + kMargin]),
        literals_(new uint32_t[kLiteralTableSize]),
        distances_(new uint32_t[kDistanceTableSize]) {
    in_ = inEnd_ = input_.get();
    op_ = flushed_ = window_.get();
  }

  InflateResult run();

 private:
  // The input buffer holds at least 8 bytes, or all that is left.
  void topUpInput() {
    if (inEnd_ - in_ >= 8 || sourceDone_) return;
    const std::size_t kept = static_cast<std::size_t>(inEnd_ - in_);
    std::memmove(input_.get(), in_, kept);
    in_ = input_.get();
    inEnd_ = in_ + kept;
    while (!sourceDone_ && inEnd_ - in_ < 8) {
      unsigned char* const end = input_.get() + (inEnd_ - input_.get());
      const std::size_t got = source_.read(end, kInputSize - static_cast<std::size_t>(end - input_.get()));
      if (got == 0) sourceDone_ = true;
      inEnd_ += got;
    }
  }

  // At least 56 bits in the bit buffer, zeros past the end of the input
  // (counted, so that taking them is an error).
  bool refill() {
    if (inEnd_ - in_ < 8) {
      topUpInput();
      if (inEnd_ - in_ < 8) return refillSlowly();
    }
    uint64_t word;
    std::memcpy(&word, in_, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    bits_ |= word << count_;
    in_ += (63 - count_) >> 3;
    count_ |= 56;
    return true;
  }
  bool refillSlowly() {
    while (count_ <= 56) {
      uint64_t byte = 0;
      if (in_ < inEnd_) {
        byte = *in_++;
      } else if (++padded_ > 8) {
        return false;  // more than the bit buffer can hold past the end: taken
      }
      bits_ |= byte << count_;
      count_ += 8;
    }
    return true;
  }
  uint32_t take(unsigned n) {
    const uint32_t v = static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1));
    bits_ >>= n;
    count_ -= n;
    return v;
  }
  // True when bits past the end of the input have been taken.
  bool overrun() const { return padded_ * 8 > count_; }

  const char* storedBlock();
  const char* dynamicTables();
  const char* huffmanBlock(const uint32_t* literals, const uint32_t* distances);
  bool flush();

  InflateSource& source_;
  InflateSink& sink_;
  std::unique_ptr<unsigned char[]> input_;
  const unsigned char* in_;
  const unsigned char* inEnd_;
  bool sourceDone_ = false;
  unsigned padded_ = 0;  // zero bytes put in past the end of the input
  uint64_t bits_ = 0;
  unsigned count_ = 0;

  std::unique_ptr<unsigned char[]> window_;  // the last 32 KiB, then what is new
  unsigned char* op_;
  unsigned char* flushed_;  // the start of what the sink has not had
  uint64_t produced_ = 0;   // the output moved out of the window's start
  uint64_t written_ = 0;    // the output the sink has had
  bool stopped_ = false;

  std::unique_ptr<uint32_t[]> literals_;
  std::unique_ptr<uint32_t[]> distances_;
};

// The output so far is handed on; the last 32 KiB stay at the window's start.
bool Inflater::flush() {
  if (op_ > flushed_) {
    written_ += static_cast<uint64_t>(op_ - flushed_);  // handed on, whether the sink takes it or not
    if (!sink_.write(flushed_, static_cast<std::size_t>(op_ - flushed_))) {
      stopped_ = true;
      return false;
    }
  }
  const std::size_t held = static_cast<std::size_t>(op_ - window_.get());
  if (held > kHistory) {
    std::memmove(window_.get(), op_ - kHistory, kHistory);
    produced_ += held - kHistory;
    op_ = window_.get() + kHistory;
  }
  flushed_ = op_;
  return true;
}

const char* Inflater::storedBlock() {
  take(count_ & 7);  // to a byte boundary
  if (!refill()) return kCutShort;
  const uint32_t length = take(16);
  const uint32_t inverse = take(16);
  if (overrun()) return kCutShort;
  if ((length ^ 0xFFFF) != inverse) return "a stored block whose length is damaged";
  uint32_t left = length;
  // The whole bytes still in the bit buffer come first; the zeros put in
  // past the end of the input are none of them.
  while (left > 0 && count_ >= 8 + padded_ * 8) {
    *op_++ = static_cast<unsigned char>(take(8));
    --left;
    if (op_ >= window_.get() + kHistory + kChunk && !flush()) return nullptr;
  }
  if (left > 0) {
    if (padded_ > 0) return kCutShort;
    // The bit buffer is empty: the next byte is the one at in_.
    bits_ = 0;
    count_ = 0;
  }
  while (left > 0) {
    topUpInput();
    if (in_ == inEnd_) return kCutShort;
    const std::size_t room = static_cast<std::size_t>(window_.get() + kHistory + kChunk - op_);
    const std::size_t n = std::min<std::size_t>({left, static_cast<std::size_t>(inEnd_ - in_), room});
    std::memcpy(op_, in_, n);
    op_ += n;
    in_ += n;
    left -= static_cast<uint32_t>(n);
    if (op_ >= window_.get() + kHistory + kChunk && !flush()) return nullptr;
  }
  return nullptr;
}

const char* Inflater::dynamicTables() {
  if (!refill()) return kCutShort;
  const int literalCount = static_cast<int>(take(5)) + 257;
  const int distanceCount = static_cast<int>(take(5)) + 1;
  const int codeLengthCount = static_cast<int>(take(4)) + 4;
  if (literalCount > 286 || distanceCount > 30) return "too many length or distance codes";
  uint8_t codeLengthLengths[19] = {};
  for (int i = 0; i < codeLengthCount; ++i) {
    if (count_ < 3 && !refill()) return kCutShort;
    codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(take(3));
  }
  uint32_t codeLengthTable[1 << kCodeLengthTableBits];
  if (!buildTable(codeLengthLengths, 19, Code::CodeLength, kCodeLengthTableBits, codeLengthTable)) {
    return "an invalid code lengths code";
  }
  uint8_t lengths[286 + 30] = {};
  const int total = literalCount + distanceCount;
  for (int n = 0; n < total;) {
    if (!refill()) return kCutShort;
    const uint32_t e = codeLengthTable[bits_ & ((1u << kCodeLengthTableBits) - 1)];
    take(bitsOf(e));
    const uint32_t symbol = valueOf(e);
    if (symbol < 16) {
      lengths[n++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t value = 0;
    int repeat;
    if (symbol == 16) {
      if (n == 0) return "a code length repeated before the first";
      value = lengths[n - 1];
      repeat = 3 + static_cast<int>(take(2));
    } else if (symbol == 17) {
      repeat = 3 + static_cast<int>(take(3));
    } else {
      repeat = 11 + static_cast<int>(take(7));
    }
    if (n + repeat > total) return "more code lengths than codes";
    std::fill(lengths + n, lengths + n + repeat, value);
    n += repeat;
  }
  if (overrun()) return kCutShort;
  if (lengths[256] == 0) return "no end-of-block code";
  if (!buildTable(lengths, literalCount, Code::Literal, kLiteralTableBits, literals_.get())) {
    return "an invalid literal/length code set";
  }
  if (!buildTable(lengths + literalCount, distanceCount, Code::Distance, kDistanceTableBits, distances_.get())) {
    return "an invalid distance code set";
  }
  return nullptr;
}

const char* Inflater::huffmanBlock(const uint32_t* const literals, const uint32_t* const distances) {
  constexpr uint64_t kLiteralMask = (1u << kLiteralTableBits) - 1;
  constexpr uint64_t kDistanceMask = (1u << kDistanceTableBits) - 1;
  unsigned char* const flushAt = window_.get() + kHistory + kChunk;
  for (;;) {
    // 56 bits: enough for the longest length code and distance code with
    // their extra bits.
    if (!refill()) return kCutShort;
    uint32_t e = literals[bits_ & kLiteralMask];
    if (kindOf(e) == kSubtable) {
      take(kLiteralTableBits);
      e = literals[valueOf(e) + (bits_ & ((1u << extraOf(e)) - 1))];
    }
    take(bitsOf(e));
    const uint32_t kind = kindOf(e);
    if (kind == kLiteral) {
      *op_++ = static_cast<unsigned char>(valueOf(e));
      if (op_ >= flushAt) {
        // A literal decoded from the zeros past the input's end never
        // reaches the sink.
        if (overrun()) return kCutShort;
        if (!flush()) return nullptr;
      }
      continue;
    }
    if (kind == kEndOfBlock) return overrun() ? kCutShort : nullptr;
    if (kind != kBase) return overrun() ? kCutShort : "an invalid literal/length code";
    const uint32_t length = valueOf(e) + take(extraOf(e));
    uint32_t d = distances[bits_ & kDistanceMask];
    if (kindOf(d) == kSubtable) {
      take(kDistanceTableBits);
      d = distances[valueOf(d) + (bits_ & ((1u << extraOf(d)) - 1))];
    }
    take(bitsOf(d));
    if (kindOf(d) != kBase) return overrun() ? kCutShort : "an invalid distance code";
    const uint32_t distance = valueOf(d) + take(extraOf(d));
    if (overrun()) return kCutShort;
    if (distance > produced_ + static_cast<uint64_t>(op_ - window_.get())) return "a distance too far back";
    const unsigned char* from = op_ - distance;
    unsigned char* const end = op_ + length;
    if (distance >= 8) {
      // Eight bytes at a time, each from bytes already written.
      do {
        std::memcpy(op_, from, 8);
        op_ += 8;
        from += 8;
      } while (op_ < end);
    } else if (distance == 1) {
      std::memset(op_, *from, length);
    } else {
      for (unsigned char* p = op_; p < end; ++p) *p = *from++;
    }
    op_ = end;
    if (op_ >= flushAt && !flush()) return nullptr;
  }
}

InflateResult Inflater::run() {
  const char* error = nullptr;
  bool last = false;
  while (!last && !error && !stopped_) {
    if (!refill()) {
      error = kCutShort;
      break;
    }
    last = take(1) != 0;
    switch (take(2)) {
      case 0: error = storedBlock(); break;
      case 1: {
        static const FixedTables fixed;
        error = huffmanBlock(fixed.literals.get(), fixed.distances.get());
        break;
      }
      case 2:
        error = dynamicTables();
        if (!error) error = huffmanBlock(literals_.get(), distances_.get());
        break;
      default: error = "an invalid block type"; break;
    }
  }
  InflateResult result;
  if (!error && !stopped_ && overrun()) error = kCutShort;
  if (!error && !stopped_) flush();
  result.error = error;
  result.stopped = stopped_;
  result.written = written_;
  return result;
}

}  // namespace

InflateResult inflate(InflateSource& in, InflateSink& out) {
  auto inflater = std::make_unique<Inflater>(in, out);
  return inflater->run();
}

}  // namespace veskar

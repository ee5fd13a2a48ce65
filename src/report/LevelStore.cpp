/*
 * Packs rows into one continuous run of bytes held in fixed-size blocks, and unpacks them in the
 * order they were added. add encodes a row into a string, which append copies into the blocks;
 * forEach walks them with one RowReader and rebuilds each row for the visitor. Nothing marks where
 * a row or field begins, so add and forEach must handle the same fields in the same order.
 */
#include "report/LevelStore.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace veskar {

namespace {

constexpr const char* kFormats[] = {"doom", "hexen", "udmf"};

__extension__ typedef unsigned __int128 Wide;

// A number in 7 bits a byte, the high bit saying another byte follows.
void putNumber(std::string& out, Wide v) {
  // The body runs before the test, so 0 still takes one byte. 300 becomes 0xAC, 0x02: its low 7
  // bits with the high bit set, then the rest.
  do {
    const auto low = static_cast<unsigned char>(v & 0x7F);
    v >>= 7;
    out += static_cast<char>(v ? low | 0x80 : low);
  } while (v);
}

// A signed sum with its sign in the lowest bit, so that small negative
// sums take few bytes too.
void putSum(std::string& out, Sum v) {
  // ~v is never negative here and, unlike -v, cannot overflow at the lowest value. 3 is stored as
  // 6, and -3 as 5 (~-3 is 2, shifted to 4, plus the sign bit).
  putNumber(out, v < 0 ? (~static_cast<Wide>(v) << 1) | 1 : static_cast<Wide>(v) << 1);
}

// The length takes a single byte, so a text may have at most 255 bytes; LevelRow's uint8_t lengths
// keep to that.
void putText(std::string& out, std::string_view text) {
  out += static_cast<char>(text.size());
  out += text;
}

// Reads what the put functions wrote, across the blocks.
class RowReader {
 public:
  RowReader(const std::vector<std::unique_ptr<unsigned char[]>>& blocks, std::size_t blockSize)
      : blocks_(blocks), blockSize_(blockSize) {}
  unsigned char byte() {
    // Moving on just before a read, not after one, lets any field cross a block's end without
    // stepping past the last block early.
    if (at_ == blockSize_) {
      ++block_;
      at_ = 0;
    }
    return blocks_[block_][at_++];
  }
  Wide number() {
    Wide v = 0;
    for (int shift = 0;; shift += 7) {
      const unsigned char b = byte();
      v |= static_cast<Wide>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
  }
  Sum sum() {
    const Wide v = number();
    return v & 1 ? static_cast<Sum>(~(v >> 1)) : static_cast<Sum>(v >> 1);
  }
  std::size_t text(char* out, std::size_t room) {
    const std::size_t n = std::min<std::size_t>(byte(), room);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(byte());
    return n;
  }

 private:
  const std::vector<std::unique_ptr<unsigned char[]>>& blocks_;
  std::size_t blockSize_;
  std::size_t block_ = 0;
  std::size_t at_ = 0;
};

}  // namespace

void LevelRow::setTitle(std::string_view text) {
  titleLength = static_cast<uint8_t>(std::min(text.size(), sizeof title));
  std::memcpy(title, text.data(), titleLength);
}

void LevelRow::setName(std::string_view stored) {
  nameLength = static_cast<uint8_t>(std::min(stored.size(), sizeof name));
  std::memcpy(name, stored.data(), nameLength);
}

void LevelStore::append(const unsigned char* bytes, std::size_t n) {
  while (n > 0) {
    // Blocks are filled to the end before another is begun, as RowReader expects: with 6 bytes
    // left, a 10-byte row is split 6 and 4.
    if (blocks_.empty() || used_ == kBlockSize) {
      blocks_.emplace_back(new unsigned char[kBlockSize]);
      used_ = 0;
    }
    const std::size_t take = std::min(n, kBlockSize - used_);
    std::memcpy(blocks_.back().get() + used_, bytes, take);
    used_ += take;
    bytes += take;
    n -= take;
  }
}

void LevelStore::add(const LevelRow& row) {
  std::string bytes;
  putText(bytes, row.levelName());
  // Stored as an index into kFormats, found by comparing text, not pointers.
  bytes += static_cast<char>(std::find(std::begin(kFormats), std::end(kFormats), std::string_view(row.format)) -
                             std::begin(kFormats));
  for (int group = 0; group < kSkillGroups; ++group) {
    putNumber(bytes, row.things[group]);
    putNumber(bytes, row.monsters[group]);
    const GroupTotals& sums = row.totals.groups[static_cast<std::size_t>(group)];
    for (Sum v : {sums.health, sums.armor, sums.ammo, sums.points}) putSum(bytes, v);
  }
  putText(bytes, row.levelTitle());
  append(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  game_ = row.game;
  ++count_;
}

void LevelStore::forEach(const std::function<void(const LevelRow&)>& visit) const {
  RowReader in(blocks_, kBlockSize);
  for (std::size_t i = 0; i < count_; ++i) {
    // Lives for one visit only: a visitor must copy what it keeps, as levelName() and levelTitle()
    // point into the row.
    LevelRow row;
    row.nameLength = static_cast<uint8_t>(in.text(row.name, sizeof row.name));
    row.format = kFormats[std::min<std::size_t>(in.byte(), 2)];
    row.game = game_;
    for (int group = 0; group < kSkillGroups; ++group) {
      row.things[group] = static_cast<uint64_t>(in.number());
      row.monsters[group] = static_cast<uint64_t>(in.number());
      GroupTotals& sums = row.totals.groups[static_cast<std::size_t>(group)];
      for (Sum* v : {&sums.health, &sums.armor, &sums.ammo, &sums.points}) *v = in.sum();
    }
    row.titleLength = static_cast<uint8_t>(in.text(row.title, sizeof row.title));
    visit(row);
  }
}

}  // namespace veskar

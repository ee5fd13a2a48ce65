#include "actors/Classes.h"

#include <bitset>
#include <cstring>
#include <string_view>

namespace veskar {

extern const StockClass kClassesDoom[];
extern const std::size_t kClassesDoom_size;
extern const StockClass kClassesHexen[];
extern const std::size_t kClassesHexen_size;

uint32_t classNameHash(std::string_view upper) {
  // Eight bytes at a time, each mixed by a multiply: the names are short.
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ upper.size();
  std::size_t at = 0;
  for (; at + 8 <= upper.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, upper.data() + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  uint64_t rest = 0;
  if (at < upper.size()) std::memcpy(&rest, upper.data() + at, upper.size() - at);
  hash = (hash ^ rest) * 0xC4CEB9FE1A85EC53ull;
  hash ^= hash >> 29;
  hash *= 0xFF51AFD7ED558CCDull;
  return static_cast<uint32_t>(hash >> 32);
}

void NameSlots::reset(std::size_t count) {
  std::size_t size = 16;
  while (size < count * 2) size *= 2;
  slots_.assign(size, 0);
  mask_ = size - 1;
}

namespace {

// The stock classes by name, and a bit for each hash's top 14 bits that
// some stock name has: most names asked for are a mod's, told apart by it
// in one load.
struct StockIndex {
  NameSlots slots;
  std::bitset<1 << 14> hashes;
  static std::size_t bitOf(uint32_t hash) { return hash >> 18; }
};

StockIndex indexOf(std::span<const StockClass> rows) {
  StockIndex index;
  index.slots.reset(rows.size());
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const uint32_t hash = classNameHash(rows[i].upperName);
    index.hashes.set(StockIndex::bitOf(hash));
    index.slots.insert(hash, i, [&](uint32_t other) { return rows[other].upperName == rows[i].upperName; });
  }
  return index;
}

}  // namespace

std::span<const StockClass> stockClasses(MapFormat format) {
  if (format == MapFormat::Hexen) return {kClassesHexen, kClassesHexen_size};
  return {kClassesDoom, kClassesDoom_size};
}

int findStockClass(MapFormat format, std::string_view upper, uint32_t hash) {
  const std::span<const StockClass> rows = stockClasses(format);
  auto indexed = [&]() -> const StockIndex& {
    if (format == MapFormat::Hexen) {
      static const StockIndex hexen = indexOf(rows);
      return hexen;
    }
    static const StockIndex doom = indexOf(rows);
    return doom;
  };
  const StockIndex& index = indexed();
  if (!index.hashes.test(StockIndex::bitOf(hash))) return -1;
  return index.slots.find(hash, [&](uint32_t at) { return rows[at].upperName == upper; });
}

}  // namespace veskar

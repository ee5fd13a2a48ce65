#include "actors/Classes.h"

#include <bitset>
#include <charconv>
#include <cstring>
#include <string_view>

#include "io/Ascii.h"

namespace veskar {

extern const unsigned char kClassesDoomCsv[];
extern const std::size_t kClassesDoomCsv_size;
extern const unsigned char kClassesHexenCsv[];
extern const std::size_t kClassesHexenCsv_size;

namespace {

ClassKind kindOf(std::string_view word) {
  static constexpr std::pair<std::string_view, ClassKind> kKinds[] = {
      {"monster", ClassKind::Monster},   {"ammo", ClassKind::Ammo},
      {"weapon", ClassKind::Weapon},     {"backpack", ClassKind::Backpack},
      {"health", ClassKind::Health},     {"healthpickup", ClassKind::HealthPickup},
      {"armor", ClassKind::Armor},       {"inventory", ClassKind::Inventory},
      {"custom", ClassKind::Custom},     {"spawner", ClassKind::Spawner},
      {"special", ClassKind::Special},   {"other", ClassKind::Other},
  };
  for (const auto& [name, kind] : kKinds) {
    if (name == word) return kind;
  }
  return ClassKind::Other;
}

int32_t numberOf(std::string_view field) {
  int32_t value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

// number,class,parent,kind,health,countkill,friendly,amount,saveamount,
// ammogive1,ammotype1,ammogive2,ammotype2
StockClass rowOf(std::string_view line) {
  std::string_view fields[13];
  for (std::string_view& field : fields) {
    const std::size_t comma = line.find(',');
    field = line.substr(0, comma);
    line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
  }
  StockClass row;
  row.number = numberOf(fields[0]);
  row.name = fields[1];
  row.upperName = upperCased(fields[1]);
  row.upperParent = upperCased(fields[2]);
  row.kind = kindOf(fields[3]);
  row.values.health = numberOf(fields[4]);
  row.values.countKill = fields[5] == "1";
  row.values.friendly = fields[6] == "1";
  row.values.amount = numberOf(fields[7]);
  row.values.saveAmount = numberOf(fields[8]);
  row.values.ammoGive1 = numberOf(fields[9]);
  row.upperAmmoTypes[0] = upperCased(fields[10]);
  row.values.ammoGive2 = numberOf(fields[11]);
  row.upperAmmoTypes[1] = upperCased(fields[12]);
  return row;
}

std::vector<StockClass> readTable(const unsigned char* bytes, std::size_t size) {
  std::string_view csv(reinterpret_cast<const char*>(bytes), size);
  std::vector<StockClass> rows;
  bool header = true;
  while (!csv.empty()) {
    const std::size_t end = csv.find('\n');
    std::string_view line = csv.substr(0, end);
    csv = end == std::string_view::npos ? std::string_view() : csv.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (header || line.empty()) {
      header = false;
      continue;
    }
    rows.push_back(rowOf(line));
  }
  // The views of the ammo types' names, once the rows stay where they are.
  for (StockClass& row : rows) {
    row.values.ammoType1 = row.upperAmmoTypes[0];
    row.values.ammoType2 = row.upperAmmoTypes[1];
  }
  return rows;
}

}  // namespace

const std::vector<StockClass>& stockClasses(MapFormat format) {
  if (format == MapFormat::Hexen) {
    static const std::vector<StockClass> hexen = readTable(kClassesHexenCsv, kClassesHexenCsv_size);
    return hexen;
  }
  static const std::vector<StockClass> doom = readTable(kClassesDoomCsv, kClassesDoomCsv_size);
  return doom;
}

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

StockIndex indexOf(const std::vector<StockClass>& rows) {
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

int findStockClass(MapFormat format, std::string_view upper, uint32_t hash) {
  const std::vector<StockClass>& rows = stockClasses(format);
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

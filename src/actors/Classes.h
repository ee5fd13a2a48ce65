#pragma once
// The classes of actors: the engines' own (the stock classes, built into
// the programs from data/classes-doom.csv and data/classes-hexen.csv) and
// those a mod defines, as the readers leave them: a parent, what they
// replace, an editor number and the statements of their body in order.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/MapFormat.h"

namespace veskar {

enum class ClassKind { Monster, Ammo, Weapon, Backpack, Health, HealthPickup, Armor, Inventory, Custom, Spawner, Special, Other };

struct DropItem {
  std::string_view upperClass;
  int32_t probability = 255;
  int32_t weight = 1;       // a spawner's; a monster's drop: its amount
  bool weightGiven = false;  // the third number is written
  bool operator==(const DropItem&) const = default;
};

// A class's values after inheritance; names of classes upper-cased.
struct ClassValues {
  int32_t health = 0;
  bool countKill = false;
  bool friendly = false;
  int32_t amount = 0;
  int32_t saveAmount = 0;
  int32_t ammoGive1 = 0, ammoGive2 = 0;
  std::string_view ammoType1{}, ammoType2{};
  // Its DropItems, kept in a pool of them by whoever values the classes (a
  // stock class has none): a child shares its parent's list until it names
  // one of its own, so that lists are told apart by where they are kept.
  uint32_t dropsAt = 0, dropCount = 0;
  bool operator==(const ClassValues& other) const {
    return health == other.health && countKill == other.countKill && friendly == other.friendly &&
           amount == other.amount && saveAmount == other.saveAmount && ammoGive1 == other.ammoGive1 &&
           ammoGive2 == other.ammoGive2 && ammoType1 == other.ammoType1 && ammoType2 == other.ammoType2 &&
           dropCount == other.dropCount && (dropCount == 0 || dropsAt == other.dropsAt);
  }
};

// The names are views of the table built into the program, which stays.
struct StockClass {
  int32_t number = 0;       // its editor number; 0: none
  std::string_view name{};  // as its row writes it
  std::string_view upperName{};
  std::string_view upperParent{};
  int32_t parent = -1;      // the index of its parent's row; -1: none
  ClassKind kind = ClassKind::Other;
  ClassValues values;
};

// The stock classes of the program's game, in the order of their table.
std::span<const StockClass> stockClasses(MapFormat format);

// The hash by which a class is found by its upper name.
uint32_t classNameHash(std::string_view upper);

// Indices found by their names' hashes: a table open to linear probing,
// each slot a name's hash in its high half and its index + 1 in its low
// half (0: an empty slot). `same(index)` tells whether that index's name is
// the one looked for.
class NameSlots {
 public:
  void reset(std::size_t count);  // empty, with room for `count` names
  template <class Same>
  int find(uint32_t hash, Same same) const {
    if (slots_.empty()) return -1;
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const uint64_t slot = slots_[at];
      if (slot == 0) return -1;
      const auto index = static_cast<uint32_t>(slot) - 1;
      if ((slot >> 32) == hash && same(index)) return static_cast<int>(index);
    }
  }
  // Adds the index, unless a name the same is there: then its index.
  template <class Same>
  int insert(uint32_t hash, uint32_t index, Same same) {
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const uint64_t slot = slots_[at];
      if (slot == 0) {
        slots_[at] = (uint64_t{hash} << 32) | (index + 1);
        return -1;
      }
      const auto other = static_cast<uint32_t>(slot) - 1;
      if ((slot >> 32) == hash && same(other)) return static_cast<int>(other);
    }
  }

 private:
  std::vector<uint64_t> slots_;
  std::size_t mask_ = 0;
};

// The index in stockClasses(format) of the class of that upper name and
// its classNameHash, or -1.
int findStockClass(MapFormat format, std::string_view upper, uint32_t hash);

// A statement of a mod's class body that the values use.
enum class Statement : uint8_t {
  Health,
  Monster,     // sets COUNTKILL
  ClearFlags,  // clears every flag
  SkipSuper,   // starts over from Actor's values
  Amount,
  SaveAmount,
  AmmoGive1,
  AmmoGive2,
  AmmoType1,
  AmmoType2,
  DropItem,
  SetCountKill,
  ClearCountKill,
  SetFriendly,
  ClearFriendly,
  Mixin,  // ZScript's mixin NAME: the mixin's statements, put in its place when the reading is done
};

// A name kept among the bytes of a pool of names (ModDefinitions::names):
// a mod may define a hundred thousand classes, each kept in a few bytes.
struct NameRef {
  uint32_t at = 0;
  uint32_t size = 0;
};

struct ClassStatement {
  explicit ClassStatement(Statement what_, int32_t value_ = 0, int32_t weight_ = 1, NameRef upperClass_ = {})
      : what(what_), value(value_), weight(weight_), upperClass(upperClass_) {}
  Statement what;
  bool weightGiven = false;  // a DropItem's third number is written
  int32_t value;         // a number, a DropItem's probability
  int32_t weight;        // a DropItem's
  NameRef upperClass;    // an ammo type's, a DropItem's class
};

struct ModClass {
  NameRef name;           // as its definition writes it; found in any case
  NameRef upperParent;
  NameRef upperReplaces;  // empty: it replaces nothing
  int32_t editorNumber = 0;  // a DECORATE header's; 0: none
  uint32_t firstStatement = 0, statementCount = 0;  // in ModDefinitions::statements
  uint32_t lump = 0;      // its place: in ModDefinitions::lumps
  uint32_t line = 0;
  uint32_t hash = 0;      // classNameHash of its name upper-cased
  uint64_t order = 0;     // where it was read, among the console's lines
};

}  // namespace veskar

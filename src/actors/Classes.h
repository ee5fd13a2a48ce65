#pragma once
// The classes of actors: the engines' own (the stock classes, built into
// the programs from data/classes-doom.csv and data/classes-hexen.csv) and
// those a mod defines, as the readers leave them: a parent, what they
// replace, an editor number and the statements of their body in order.
#include <cstdint>
#include <string>
#include <vector>

#include "io/MapFormat.h"

namespace veskar {

enum class ClassKind { Monster, Ammo, Weapon, Backpack, Health, HealthPickup, Armor, Inventory, Custom, Spawner, Special, Other };

struct DropItem {
  std::string upperClass;
  int32_t probability = 255;
  int32_t weight = 1;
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
  std::string ammoType1, ammoType2;
  std::vector<DropItem> dropItems;
  bool operator==(const ClassValues&) const = default;
};

struct StockClass {
  int32_t number = 0;  // its editor number; 0: none
  std::string name;    // as its row writes it
  std::string upperParent;
  ClassKind kind = ClassKind::Other;
  ClassValues values;
};

// The stock classes of the program's game, in the order of their table.
const std::vector<StockClass>& stockClasses(MapFormat format);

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
};

struct ClassStatement {
  explicit ClassStatement(Statement what_, int32_t value_ = 0, int32_t weight_ = 1, std::string upperClass_ = {})
      : what(what_), value(value_), weight(weight_), upperClass(std::move(upperClass_)) {}
  Statement what;
  int32_t value;           // a number, a DropItem's probability
  int32_t weight;          // a DropItem's
  std::string upperClass;  // an ammo type's, a DropItem's class
};

// Where a thing of the mod's text stands, for the console's lines.
struct TextPlace {
  std::string lump;  // a PK3 entry's full name, else the lump's name
  uint32_t line = 0;
};

struct ModClass {
  std::string name;  // as its definition writes it
  std::string upperParent;
  std::string upperReplaces;  // empty: it replaces nothing
  int32_t editorNumber = 0;   // a DECORATE header's; 0: none
  std::vector<ClassStatement> statements;
  TextPlace place;        // of its name
  uint64_t order = 0;     // where it was read, among the console's lines
};

}  // namespace veskar

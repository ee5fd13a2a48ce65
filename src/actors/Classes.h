#pragma once
// The classes of actors: the engines' own (the stock classes, built into
// the programs from data/classes-doom.csv and data/classes-hexen.csv) and
// those a mod defines, as the readers leave them: a parent, what they
// replace, an editor number and the statements of their body in order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/MapFormat.h"

namespace veskar {

enum class ClassKind { Monster, Ammo, Weapon, Backpack, Health, HealthPickup, Armor, Inventory, Custom, Spawner, Special, Other };

struct DropItem {
  std::string_view upperClass;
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
  std::string_view ammoType1, ammoType2;
  std::vector<DropItem> dropItems;
  bool operator==(const ClassValues&) const = default;
};

struct StockClass {
  int32_t number = 0;  // its editor number; 0: none
  std::string name;    // as its row writes it
  std::string upperName;
  std::string upperParent;
  ClassKind kind = ClassKind::Other;
  ClassValues values;  // its ammo types' names in upperAmmoTypes
  std::string upperAmmoTypes[2];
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
  int32_t value;         // a number, a DropItem's probability
  int32_t weight;        // a DropItem's
  NameRef upperClass;    // an ammo type's, a DropItem's class
};

// Where a thing of the mod's text stands, for the console's lines.
struct TextPlace {
  std::string lump;  // a PK3 entry's full name, else the lump's name
  uint32_t line = 0;
};

struct ModClass {
  NameRef name;           // as its definition writes it
  NameRef upper;          // the same upper-cased
  NameRef upperParent;
  NameRef upperReplaces;  // empty: it replaces nothing
  int32_t editorNumber = 0;  // a DECORATE header's; 0: none
  uint32_t firstStatement = 0, statementCount = 0;  // in ModDefinitions::statements
  uint32_t lump = 0;      // its place: in ModDefinitions::lumps
  uint32_t line = 0;
  uint64_t order = 0;     // where it was read, among the console's lines
};

}  // namespace veskar

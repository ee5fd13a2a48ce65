// A mod's own actors: each rule of their values once, with its edges, read
// from DECORATE, ZScript and DoomEdNums text; the console's lines; a mod
// made in code run end to end against golden files; and Freedoom with every
// monster replaced by a child of the same values.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <optional>
#include <sstream>

#include "actors/ModReaders.h"
#include "text/ByteScan.h"
#include "actors/ActorValues.h"
#include "defs/BuiltinDefinitions.h"
#include "defs/Definitions.h"
#include "io/Ascii.h"
#include "support/Programs.h"
#include "support/ZipBuilder.h"

using namespace veskartest;
using veskar::MapFormat;

namespace {

// The files of a mod, by name, as an include finds them.
using Files = std::map<std::string, std::string>;

veskar::TextLump lumpOf(const std::string& name, const std::string& text) {
  return veskar::TextLump{veskar::upperCased(name), name, veskar::memoryText(text)};
}

struct Valued {
  std::map<int16_t, veskar::ThingDef> defs;  // the first of each type
  veskar::ActorsApplied applied;
  std::string lines;  // the console's lines, one a line
};

// The definitions of the built-in table after the mod's lumps, read as a
// run reads them: ZSCRIPT, then DECORATE, then MAPINFO.
Valued valued(const Files& files, MapFormat format = MapFormat::Doom, const veskar::DroppedByType* drops = nullptr) {
  veskar::DefinitionTable table;
  veskar::readDefinitions(veskar::builtinDefinitions(format), table);
  const veskar::DefinitionTable asLoaded = table;
  veskar::TextLog log;
  veskar::IncludeWalker includes(
      [&](std::string_view path) -> std::optional<veskar::TextLump> {
        for (const auto& [name, text] : files) {
          if (veskar::equalsUpperCased(name, veskar::upperCased(path))) return lumpOf(name, text);
        }
        return std::nullopt;
      },
      log);
  veskar::ModBuilder mod(format, log);
  veskar::MapinfoRead mapinfo;
  for (const char* kind : {"ZSCRIPT", "DECORATE", "ZMAPINFO", "MAPINFO"}) {
    for (const auto& [name, text] : files) {
      if (!veskar::equalsUpperCased(name.substr(0, name.find('.')), kind)) continue;
      const veskar::TextLump lump = lumpOf(name, text);
      const std::string k = kind;
      if (k == "ZSCRIPT") veskar::readZscript(lump, mod, includes);
      if (k == "DECORATE") veskar::readDecorate(lump, mod, includes);
      if (k == "ZMAPINFO" || k == "MAPINFO") {
        veskar::readMapinfo(lump, k == "ZMAPINFO", format == MapFormat::Hexen, includes, log, mapinfo);
      }
    }
  }
  Valued out;
  out.applied = veskar::applyActors(mod.finish(mapinfo.inUse()), format, asLoaded, table, drops);
  for (const veskar::ThingDef& def : table.entries) out.defs.emplace(def.type, def);
  for (const veskar::TextMessage& m : out.applied.messages) out.lines += veskar::messageLine(m) + "\n";
  return out;
}

// A type's definition as "DESCRIPTION h a m p", or "unknown".
std::string shown(const Valued& v, int16_t type) {
  const auto it = v.defs.find(type);
  if (it == v.defs.end()) return "unknown";
  const veskar::ThingDef& d = it->second;
  return std::string(d.description) + " " + std::to_string(d.health) + " " + std::to_string(d.armor) + " " +
         std::to_string(d.ammo) + " " + std::to_string(d.points);
}

// A chain of `count` classes, C1 the child of C0 (a monster of 30 points)
// and so on, each with a DropItem of its own.
std::string chainOfClasses(int count) {
  std::string text = "actor C0 : Actor {\n Health 30\n Monster\n}\n";
  for (int i = 1; i < count; ++i) {
    text += "actor C" + std::to_string(i) + " : C" + std::to_string(i - 1) + " {\n DropItem Clip\n}\n";
  }
  return text;
}

TEST(Actors, EachRuleOfTheValues) {
  struct Case {
    const char* what;
    Files files;
    int16_t type;
    std::string expected;
  } cases[] = {
      // 1: a stock class the definitions know stands as it is.
      {"a stock class", {{"DECORATE", "actor Other : Actor 20000 {}"}}, 3004, "Zombieman (Former Human) 0 0 0 20"},
      // 2: the same values as the known class it derives from.
      {"equal values: the known class's definition, its own name",
       {{"DECORATE", "actor Z2 : ZombieMan replaces ZombieMan {}"}}, 3004, "Z2 0 0 0 20"},
      // 3: values of its own.
      {"a monster's health", {{"DECORATE", "actor Big : ZombieMan replaces ZombieMan { Health 100 }"}}, 3004,
       "Big 0 0 0 100"},
      {"-COUNTKILL", {{"DECORATE", "actor NoKill : DoomImp replaces DoomImp { -COUNTKILL }"}}, 3001,
       "*NoKill 0 0 0 0"},
      {"+FRIENDLY", {{"DECORATE", "actor Pal : ZombieMan 20001 { +FRIENDLY }"}}, 20001, "*Pal 0 0 0 0"},
      {"ClearFlags", {{"DECORATE", "actor C : ZombieMan 20002 { ClearFlags }"}}, 20002, "*C 0 0 0 0"},
      {"Monster after ClearFlags", {{"DECORATE", "actor C : Actor 20002 {\n ClearFlags\n Monster\n Health 7\n}"}}, 20002,
       "C 0 0 0 7"},
      {"Skip_Super", {{"DECORATE", "actor S : Cyberdemon 20003 { Skip_Super }"}}, 20003, "*S 0 0 0 0"},
      {"Skip_Super, then its own", {{"DECORATE", "actor S : Cyberdemon 20003 {\n Skip_Super\n Health 50\n +COUNTKILL\n}"}},
       20003, "S 0 0 0 50"},
      {"Skip_Super drops the DropItems read before it",
       {{"DECORATE", "actor S : RandomSpawner 20007 {\n DropItem ZombieMan\n Skip_Super\n}"}}, 20007, "*S 0 0 0 0"},
      {"ClearFlags clears FRIENDLY too", {{"DECORATE", "actor C : ZombieMan 20008 {\n +FRIENDLY\n ClearFlags\n Monster\n}"}},
       20008, "C 0 0 0 20"},
      {"a parent defined after its child",
       {{"DECORATE", "actor Kid : Mom 20004 {}\nactor Mom : Actor {\n Health 9\n Monster\n}"}}, 20004, "Kid 0 0 0 9"},
      {"an unknown parent: unresolved, unknown", {{"DECORATE", "actor Lost : Nobody 20005 { Health 9 }"}}, 20005,
       "unknown"},
      {"a chain of parents that loops", {{"DECORATE", "actor A1 : A2 20006 {}\nactor A2 : A1 {}"}}, 20006, "unknown"},
      {"a replacement chain", {{"DECORATE", "actor B : ZombieMan replaces ZombieMan { Health 30 }\n"
                                            "actor C : ZombieMan replaces B { Health 40 }"}},
       3004, "C 0 0 0 40"},
      {"of two classes that replace one, the last read",
       {{"DECORATE", "actor First : ZombieMan replaces ZombieMan { Health 30 }\n"
                     "actor Last : ZombieMan replaces ZombieMan { Health 40 }"}},
       3004, "Last 0 0 0 40"},
      {"a replacement loop ends where it comes back",
       {{"DECORATE", "actor L1 : ZombieMan replaces L2 20010 { Health 1 }\n"
                     "actor L2 : ZombieMan replaces L1 20011 { Health 2 }"}},
       20010, "L1 0 0 0 1"},
      {"a class defined again: the first stands",
       {{"DECORATE", "actor Twice : Actor 20012 {\n Health 3\n Monster\n}\nactor Twice : Actor 20013 {\n Health 4\n Monster\n}"}},
       20012, "Twice 0 0 0 3"},
      {"a stock class's name defined again is skipped",
       {{"DECORATE", "actor ZombieMan : Actor 20014 { Health 3 Monster }"}}, 20014, "unknown"},
      // The numbers: a header's before DoomEdNums, none.
      {"DoomEdNums", {{"DECORATE", "actor N : Actor {\n Health 5\n Monster\n}"}, {"MAPINFO", "DoomEdNums { 20020 = N }"}},
       20020, "N 0 0 0 5"},
      {"a header's number wins over DoomEdNums",
       {{"DECORATE", "actor H : Actor 20021 {\n Health 6\n Monster\n}\nactor N : Actor {\n Health 5\n Monster\n}"},
        {"MAPINFO", "DoomEdNums { 20021 = N }"}},
       20021, "H 0 0 0 6"},
      {"none takes a stock number away", {{"MAPINFO", "DoomEdNums { 3004 = none }"}}, 3004, "*none 0 0 0 0"},
      {"a negative number", {{"MAPINFO", "DoomEdNums { -20 = ZombieMan }"}}, -20, "Zombieman (Former Human) 0 0 0 20"},
      {"a negative number is no positive one", {{"MAPINFO", "DoomEdNums { -20020 = ZombieMan }"}}, 20020, "unknown"},
      {"a ZMAPINFO without DoomEdNums hides MAPINFO's",
       {{"ZMAPINFO", "map MAP01 \"A\""}, {"MAPINFO", "DoomEdNums { 20023 = ZombieMan }"}}, 20023, "unknown"},
      {"a header gives it again", {{"DECORATE", "actor Z : Actor 3004 {}"}, {"MAPINFO", "DoomEdNums { 3004 = None }"}},
       3004, "*Z 0 0 0 0"},
      {"a special thing", {{"MAPINFO", "DoomEdNums { 20022 = \"$SecretSpot\", 1, 2 }"}}, 20022,
       "*SecretSpot 0 0 0 0"},
      {"the engines' own thing", {{"DECORATE", ""}}, 9048, "*SoundEnvironment 0 0 0 0"},
      {"a stock monster the table lacks", {{"DECORATE", ""}}, 888, "MBFHelperDog 0 0 0 500"},
      // Items, by the unit of their ammunition.
      {"ammo: rockets", {{"DECORATE", "actor MarineBox : RocketAmmo replaces RocketBox { Inventory.Amount 5 }"}}, 2046,
       "MarineBox 0 0 1090 0"},
      {"ammo: half a clip", {{"DECORATE", "actor HalfClip : Clip 20030 { Inventory.Amount 5 }"}}, 20030,
       "HalfClip 0 0 50 0"},
      {"ammo of a box below Clip", {{"DECORATE", "actor Crate : ClipBox 20031 { Inventory.Amount 3 }"}}, 20031,
       "Crate 0 0 30 0"},
      {"ammo of the mod's own kind: unknown", {{"DECORATE", "actor Goo : Ammo 20032 { Inventory.Amount 5 }"}}, 20032,
       "unknown"},
      {"a weapon of two ammunitions",
       {{"DECORATE", "actor Gun : Weapon 20033 {\n Weapon.AmmoType \"Shell\"\n Weapon.AmmoGive 4\n"
                     " Weapon.AmmoType2 \"Clip\"\n Weapon.AmmoGive2 10\n}"}},
       20033, "Gun 0 0 380 0"},
      {"a weapon of no ammunition", {{"DECORATE", "actor Saw : Weapon 20034 { Weapon.AmmoGive 5 }"}}, 20034,
       "*Saw 0 0 0 0"},
      {"a weapon of ammunition of no unit",
       {{"DECORATE", "actor Goo : Ammo {}\nactor Gun : Weapon 20035 {\n Weapon.AmmoType Goo\n Weapon.AmmoGive 1\n}"}},
       20035, "unknown"},
      {"health", {{"DECORATE", "actor Med : Health 20040 { Inventory.Amount 40 }"}}, 20040, "Med 40 0 0 0"},
      {"a health pickup", {{"DECORATE", "actor Kit : HealthPickup 20041 { Health 25 }"}}, 20041, "Kit 25 0 0 0"},
      {"armor", {{"DECORATE", "actor Vest : GreenArmor 20042 { Armor.SaveAmount 75 }"}}, 20042, "Vest 0 75 0 0"},
      {"a custom item: unknown", {{"DECORATE", "actor Mega : CustomInventory 20043 {}"}}, 20043, "unknown"},
      {"a backpack: unknown", {{"DECORATE", "actor Bag : Backpack 20044 { Inventory.Amount 2 }"}}, 20044, "unknown"},
      // 5: a spawner's expected value, exactly.
      {"a spawner with weights, probabilities and None",
       {{"DECORATE", "actor Pick : RandomSpawner 20050 {\n DropItem \"ZombieMan\", 255, 2\n"
                     " DropItem \"DoomImp\" 127 1\n DropItem \"None\"\n}"}},
       20050, "Pick 0 0 0 23"},
      {"a spawner of spawners, after replacements",
       {{"DECORATE", "actor Inner : RandomSpawner {\n DropItem ZombieMan 255 1\n DropItem Clip 255 1\n}\n"
                     "actor Outer : RandomSpawner 20051 { DropItem Inner 127 }\n"
                     "actor Z3 : ZombieMan replaces ZombieMan { Health 41 }"}},
       20051, "Outer 0 0 25 10"},
      {"a spawner of an entry of no value: unknown",
       {{"DECORATE", "actor Bonus : CustomInventory {}\nactor Pick : RandomSpawner 20052 {\n DropItem ZombieMan\n DropItem Bonus\n}"}}, 20052,
       "unknown"},
      {"a DropItem's probability is 255 when not given",
       {{"DECORATE", "actor Big : Actor {\n Health 1000\n Monster\n}\nactor One : RandomSpawner 20068 { DropItem Big }"}},
       20068, "One 0 0 0 1000"},
      {"a weight below 0 counts as 1",
       {{"DECORATE", "actor Pick : RandomSpawner 20069 {\n DropItem ZombieMan, 255, -5\n DropItem DoomImp, 255, 1\n}"}},
       20069, "Pick 0 0 0 40"},
      {"halves round away from zero",
       {{"DECORATE", "actor Odd : Actor {\n Health 21\n Monster\n}\nactor Half : RandomSpawner 20065 { DropItem Odd 127 }"}},
       20065, "Half 0 0 0 11"},
      {"below zero too",
       {{"DECORATE", "actor Odd : Actor {\n Health -21\n Monster\n}\nactor Half : RandomSpawner 20066 { DropItem Odd 127 }"}},
       20066, "Half 0 0 0 -11"},
      {"a spawner that spawns itself, 32 deep",
       {{"DECORATE", "actor Soul : RandomSpawner replaces Soulsphere {\n DropItem Soulsphere 255 3\n"
                     " DropItem Megasphere 127\n}"}},
       2013, "Soul 100 100 0 0"},
      {"a spawner without entries", {{"DECORATE", "actor Pick : RandomSpawner 20053 {}"}}, 20053, "*Pick 0 0 0 0"},
      {"a spawner whose first entry resolves a long chain, its other entries read after",
       {{"DECORATE", chainOfClasses(300) + "actor Pick : RandomSpawner 20067 {\n DropItem C299\n DropItem ZombieMan\n}"}},
       20067, "Pick 0 0 0 25"},
      // Values of expressions and constants; what is no integer sets nothing.
      {"constants and an expression",
       {{"DECORATE", "const int HP = 40;\nenum { E0, E7 = 7, E8 };\nactor X : Actor 20060 {\n Health HP * 2 + E8 / 3\n Monster\n}"}},
       20060, "X 0 0 0 82"},
      // A DECORATE property's values run to its line's end.
      {"two properties on a line", {{"DECORATE", "actor X : Actor 20063 { Health 5 Monster }"}}, 20063, "*X 0 0 0 0"},
      {"a line that ends in a comma goes on",
       {{"DECORATE", "actor X : RandomSpawner 20064 {\n DropItem ZombieMan,\n 255, 3\n DropItem None\n}"}}, 20064,
       "X 0 0 0 20"},
      {"a float sets nothing", {{"DECORATE", "actor X : Zombieman 20061 { Health 2.5 }"}}, 20061, "X 0 0 0 20"},
      {"a string sets nothing", {{"DECORATE", "actor X : Zombieman 20062 { Health \"9\" }"}}, 20062, "X 0 0 0 20"},
      // ZScript: Default blocks, the rest of a body skipped, extend class.
      {"ZScript",
       {{"ZSCRIPT", "version \"4.1\"\nconst ZHP = (3 + 4) * -(-2);\nclass PsxActor : Actor abstract {\n"
                    " int count;\n void Tick() { if (count) { count--; } }\n Default { +FLOAT; }\n}\n"
                    "class PsxDemon : PsxActor replaces Demon { Default { Health ZHP; Monster; -FLOAT } States { } }\n"
                    "extend class PsxDemon { Default { Health 150; } }\n"}},
       3002, "PsxDemon 0 0 0 150"},
      {"ZScript's enums, and | in a mask",
       {{"ZSCRIPT", "enum EHealth { EH_A = 10, EH_B };\nenum { F1 = 1 << 2, F2 = F1 | 3 };\n"
                    "class E : Actor { Default { Health EH_B * 100 + F2; Monster; } }\n"},
        {"MAPINFO", "DoomEdNums { 20080 = E }"}},
       20080, "E 0 0 0 1107"},
      {"a class body's constants, seen by the classes derived from it, the nearest first",
       {{"ZSCRIPT", "class Base : Actor { const HP = 40; enum { EXTRA = 2 } Default { Monster; } }\n"
                    "class Kid : Base { const EXTRA = 3; Default { Health HP + EXTRA; } }\n"},
        {"MAPINFO", "DoomEdNums { 20081 = Kid }"}},
       20081, "Kid 0 0 0 43"},
      {"a constant after the Default block that uses it",
       {{"ZSCRIPT", "class Late : Actor { Default { Health LATE_HP; Monster; } const LATE_HP = 33; }\n"},
        {"MAPINFO", "DoomEdNums { 20082 = Late }"}},
       20082, "Late 0 0 0 33"},
      {"a mixin, defined after the class that names it",
       {{"ZSCRIPT", "class Tough : ZombieMan { mixin Hard; mixin Nowhere; }\n"
                    "mixin class Hard { int hits; Default { Health 500; } }\n"},
        {"MAPINFO", "DoomEdNums { 20083 = Tough }"}},
       20083, "Tough 0 0 0 500"},
      {"'\\' is a name of one byte",
       {{"ZSCRIPT", "class Bar : Actor { void F() { let c = '\\'; } Default { Health 9; Monster; } }\n"
                    "class After : Bar { }\n"},
        {"MAPINFO", "DoomEdNums { 20084 = After }"}},
       20084, "After 0 0 0 9"},
      {"an old-style decoration", {{"DECORATE", "pickup Monitor\n{\n  DoomEdNum 20011\n  Sprite MONI\n}\n"}}, 20011,
       "*Monitor 0 0 0 0"},
      {"a word and a block", {{"DECORATE", "Lamp2 { DoomEdNum 20012 Frames \"A\" }\ndamagetype Fire { Factor 2 }"}},
       20012, "*Lamp2 0 0 0 0"},
      {"an include without quotes",
       {{"DECORATE", "#include actors/lamp.txt\n"}, {"actors/lamp.txt", "actor Lamp : Actor 20085\n{\n Health 4\n Monster\n}"}},
       20085, "Lamp 0 0 0 4"},
      {"the operators of C", {{"DECORATE", "actor X : Actor 20086\n{\n Health ((1 << 4) | 1) + (~0 & 255) + (7 ^ 2) + (64 >> 2)\n Monster\n}"}},
       20086, "X 0 0 0 293"},
      {"a value above 32 bits, whole", {{"DECORATE", "actor Huge : Clip 20087 { Inventory.Amount 300000000 }"}}, 20087,
       "Huge 0 0 3000000000 0"},
      {"ZScript's class ...; whose body is the rest of the file",
       {{"ZSCRIPT", "class Rest : Actor;\nDefault { Health 12; Monster; }\n"}, {"MAPINFO", "DoomEdNums { 20070 = Rest }"}},
       20070, "Rest 0 0 0 12"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(valued(c.files), c.type), c.expected) << c.what;
}

TEST(Actors, FriendsAndTheCounts) {
  const Valued v = valued({{"DECORATE", "actor Pal : ZombieMan 20001 { +FRIENDLY }\n"
                                        "actor Foe : ZombieMan replaces DoomImp {}\n"
                                        "actor Idle : Actor {}\nactor Twice : Actor {}\nactor Twice : Actor {}\n"},
                           {"MAPINFO", "DoomEdNums { 20002 = Idle  20003 = ZombieMan }"}});
  EXPECT_TRUE(v.applied.friendlyTypes[20001]);
  EXPECT_FALSE(v.applied.friendlyTypes[3004]);
  // Pal, Foe, Idle and Twice; 20001, 3001 (replaced) and 20002.
  EXPECT_EQ(v.applied.classesDefined, 4);
  EXPECT_EQ(v.applied.typesValued, 3);
}

// What is not read as the engines read it, each in its place, in the order
// read: ZScript first, then DECORATE with its includes, then MAPINFO.
TEST(Actors, TheConsolesLines) {
  const Valued v = valued({
      {"ZSCRIPT", "#include \"zscript/more.zs\"\n#include \"zscript/gone.zs\"\nclass A : Actor {}\n"},
      {"zscript/more.zs", "#include \"../ZSCRIPT\"\nclass B : Nowhere replaces Nothing {}\n"},
      {"DECORATE", "#include \"actors/one.txt\"\nactor C : Actor {}\n#include \"missing.txt\"\nactor D : Actor {\n"},
      {"actors/one.txt", "#include \"DECORATE\"\nactor C : Actor {}\n\"open"},
      {"MAPINFO", "DoomEdNums {\n 20001 = Nobody\n}\n/* open"},
  });
  EXPECT_EQ(v.lines,
            "zscript/more.zs line 2: B: its parent is no class\n"
            "zscript/more.zs line 2: B: what it replaces is no class\n"
            "ZSCRIPT line 2: include \"zscript/gone.zs\" not found\n"
            "actors/one.txt line 3: a string not closed\n"
            "DECORATE line 2: class C defined again\n"
            "DECORATE line 3: include \"missing.txt\" not found\n"
            "DECORATE line 4: a brace not closed\n"
            "MAPINFO line 2: DoomEdNums 20001: Nobody is no class\n"
            "MAPINFO line 4: a comment not closed\n");
  EXPECT_EQ(v.applied.classesDefined, 4);  // A, B, C, and D, whose body never closes
}

// What a mod's monsters drop (/DROPS): each DropItem on its own, with its
// chance; an ammunition its amount or half its own, a weapon half its gives,
// anything else what it gives placed; a list inherited, or replaced by one
// of None; a friend, and what is of no value, give nothing.
TEST(Actors, WhatMonstersDrop) {
  const veskar::DroppedByType none;
  const std::string gunner =
      "actor Bonus : CustomInventory {}\n"
      "actor Gunner : ZombieMan 20100\n{\n  DropItem \"Clip\", 127, 8\n  DropItem \"Shell\", 63\n"
      "  DropItem \"Medikit\", 300\n  DropItem \"Bonus\"\n  DropItem \"Clip\", -1\n}\n";
  struct Case {
    const char* what;
    std::string decorate;
    int16_t type;
    std::string expected;
  } cases[] = {
      // 8 bullets at a chance of 128/256, 2 shells at 64/256, a medikit
      // always; a custom item of no value and a chance below 0 give nothing.
      {"several probabilities and amounts", gunner, 20100, "Gunner 25 0 75 20"},
      {"an inherited list", gunner + "actor Kid : Gunner 20101 {}\n", 20101, "Kid 25 0 75 20"},
      {"a list of None", "actor Nobody : ZombieMan 20102\n{\n  DropItem \"None\"\n}\n", 20102, "Nobody 0 0 0 20"},
      {"the stock zombieman's clip: 5 bullets", "", 3004, "Zombieman (Former Human) 0 0 50 20"},
      {"a child of the stock list", "actor Z2 : ZombieMan replaces ZombieMan {}\n", 3004, "Z2 0 0 50 20"},
      {"an amount of 0 written: half its own", "actor A : Actor 20103\n{\n  Health 10\n  Monster\n  DropItem Clip, 255, 0\n}\n",
       20103, "A 0 0 50 10"},
      {"a weapon: half its gives", "actor W : Actor 20104\n{\n  Health 10\n  Monster\n  DropItem \"Chaingun\"\n}\n", 20104,
       "W 0 0 100 10"},
      {"a friend drops nothing", "actor Pal : ZombieMan 20105 { +FRIENDLY }\n", 20105, "*Pal 0 0 0 0"},
      {"a dropped class replaced, as the engines spawn it",
       "actor Box : Clip replaces Clip { Inventory.Amount 40 }\n", 3004, "Zombieman (Former Human) 0 0 200 20"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(valued({{"DECORATE", c.decorate}}, MapFormat::Doom, &none), c.type), c.expected) << c.what;
  }
  // Without /DROPS none of it: the same classes keep their own values.
  EXPECT_EQ(shown(valued({{"DECORATE", gunner}}), 20100), "Gunner 0 0 0 20");
}

// A property the values do not use is passed over to its line's end, as
// its tokens would be: what the next line's Health does tells where that end
// was taken to be.
TEST(Actors, APropertysLineEndsWhereItsTokensEnd) {
  struct Case {
    const char* line;
    const char* expected;  // the class's value once the next line is "Health 5"
  } cases[] = {
      {"Speed 8", "X 0 0 0 5"},
      {"Speed 8 // a comment, with a comma,", "X 0 0 0 5"},
      {"Obituary \"%o was hit { } ; , by X\"", "X 0 0 0 5"},
      {"Obituary \"an \\\"escaped\\\" quote\" // c", "X 0 0 0 5"},
      {"Tag 'a quoted name", "X 0 0 0 5"},
      {"Speed 8 /* a comment */ / 2", "X 0 0 0 5"},
      {"Speed 8,", "X 0 0 0 20"},                  // the line goes on: Health is its value
      {"Speed 8, // c", "X 0 0 0 20"},
      {"Speed 8 /* c */ , ", "X 0 0 0 20"},
      {"Obituary \"a string that runs\non\"", "X 0 0 0 5"},
      {"Speed /* a comment that runs\non */ 8", "X 0 0 0 5"},
      {"Speed 8 }", "X 0 0 0 20"},                  // the body ends there
      {"Speed 8 ; Health 7", "X 0 0 0 5"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("actor X : ZombieMan 20070\n{\n  ") + c.line + "\n  Health 5\n}\n";
    EXPECT_EQ(shown(valued({{"DECORATE", text}}), 20070), c.expected) << c.line;
  }
}

// A value that leaves 64 bits at any step, one nested more than 256 deep,
// and one a property keeps in 32 bits that does not fit: unset, each said.
TEST(Actors, ValuesThatCannotBeKept) {
  const std::string deep = std::string(36000, '(') + "1" + std::string(36000, ')');
  const Valued v = valued({{"DECORATE", "actor A : ZombieMan 20093\n{\n  Health 2147483647 + 1\n}\n"
                                        "actor B : ZombieMan 20094\n{\n  Health 99999999999999999999\n}\n"
                                        "actor C : ZombieMan 20095\n{\n  Health " + deep + "\n}\n"
                                        "const int BIG = 1 << 63;\nactor D : ZombieMan 20096\n{\n  Health -(256 - 1)\n}\n"}});
  EXPECT_EQ(v.lines,
            "DECORATE line 3: a value out of range\n"
            "DECORATE line 7: a value out of range\n"
            "DECORATE line 11: a value nested too deep\n"
            "DECORATE line 13: a value out of range\n");
  for (int16_t type : {20093, 20094, 20095}) EXPECT_EQ(shown(v, type).substr(1), " 0 0 0 20") << type;
  EXPECT_EQ(shown(v, 20096), "D 0 0 0 -255");
}

// Includes are followed 64 deep and 4,096 in a run; the first include each
// cap skips is said once.
TEST(Actors, IncludesAndTheirCaps) {
  Files chain{{"DECORATE", "#include \"f1\"\n"}};
  for (int i = 1; i <= 66; ++i) {
    chain["f" + std::to_string(i)] = "actor A" + std::to_string(i) + " : Actor " + std::to_string(20100 + i) +
                                     "\n{\n Health 1\n Monster\n}\n#include \"f" + std::to_string(i + 1) + "\"\n";
  }
  const Valued deep = valued(chain);
  EXPECT_EQ(shown(deep, 20164), "A64 0 0 0 1");
  EXPECT_EQ(shown(deep, 20165), "unknown");
  EXPECT_EQ(deep.lines, "f64 line 6: include \"f65\" skipped: includes are followed 64 deep\n");
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "#include \"empty\"\n";
  const Valued counted = valued({{"DECORATE", many}, {"empty", "// nothing\n"}});
  EXPECT_EQ(counted.lines, "DECORATE line 4097: include \"empty\" skipped: 4,096 includes are read in a run\n");
}

// The tokenizer's comments are no part of a class: the same text with them
// blanked gives the same values.
TEST(Actors, CommentsAndRegions) {
  const std::string text =
      "#region monsters\n// actor Hidden : Actor 20000 { Health 1 Monster }\nactor /* a name */ Seen : Actor 20001\n"
      "{ Health 5 // six\n Monster }\n#endregion\n";
  EXPECT_EQ(shown(valued({{"DECORATE", text}}), 20000), "unknown");
  EXPECT_EQ(shown(valued({{"DECORATE", text}}), 20001), "Seen 0 0 0 5");
}

// The runs found 16 bytes at a time end where a loop of one byte a step
// ends them, from every start and at every distance from the text's end.
TEST(Actors, TheTokenizersRunsEndWhereByteByByteTheyDo) {
  const std::string alphabet = "  \t\n\r\v\fAz_9;{}\"'/#-.\x80\xff";
  std::string text;
  uint32_t seed = 7;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Runs of one kind of byte, of 1 to 40 bytes, so that a run crosses the 16-byte blocks.
    const char c = alphabet[(seed >> 16) % alphabet.size()];
    text.append(1 + (seed >> 8) % 40, c);
  }
  namespace scan = veskar::byteScan;
  for (std::size_t at = 0; at < text.size(); at += 1 + at % 7) {
    for (std::size_t size : {text.size(), std::min(text.size(), at + 17), std::min(text.size(), at + 5)}) {
      uint32_t lines = 0, expectedLines = 0;
      bool lineStart = false, expectedStart = false;
      std::size_t end = at;
      for (; end < size && scan::isBlank(text[end]); ++end) {
        if (text[end] == '\n') ++expectedLines, expectedStart = true;
      }
      ASSERT_EQ(scan::pastBlanks(text.data(), at, size, lines, lineStart), end) << at;
      EXPECT_EQ(lines, expectedLines) << at;
      EXPECT_EQ(lineStart, expectedStart) << at;
      end = at;
      while (end < size && scan::isNameByte(text[end])) ++end;
      ASSERT_EQ(scan::pastNameBytes(text.data(), at, size), end) << at;
      lines = expectedLines = 0;
      std::size_t lastLineEnd = 0, expectedLastLineEnd = 0;
      for (end = at; end < size && !scan::isBlockStop(text[end]); ++end) {
        if (text[end] == '\n') ++expectedLines, expectedLastLineEnd = end;
      }
      ASSERT_EQ(scan::toBlockStop(text.data(), at, size, lines, lastLineEnd), end) << at;
      EXPECT_EQ(lines, expectedLines) << at;
      EXPECT_EQ(lastLineEnd, expectedLastLineEnd) << at;
    }
  }
}

TEST(Actors, HexenClasses) {
  const Valued v = valued({{"DECORATE", "actor Wolf : Ettin replaces Ettin { Health 200 }"}}, MapFormat::Hexen);
  EXPECT_EQ(shown(v, 10030), "Wolf 0 0 0 200");
}

}  // namespace

namespace {

// A mod as a mapper makes one: a DECORATE monster pack with an include, a
// ZScript class that MAPINFO's DoomEdNums numbers, replaced items, a
// friend, a class of a parent that does not exist, and the engine's own
// things on its level.
std::string modArchive() {
  std::string things;
  const int16_t types[] = {26017, 26016, 2046, 2046, 2001, 26018, 3000, 26019, 9048, 3004, 3001, 2012};
  int16_t x = 0;
  for (int16_t type : types) {
    things += doomThing(x, static_cast<int16_t>(-x), 90, type, 7);
    x = static_cast<int16_t>(x + 32);
  }
  things += doomThing(1, 1, 0, 3000, 4) + doomThing(2, 2, 0, 26017, 0x14);
  return ZipBuilder()
      .entry("decorate.txt",
             "#include \"actors/monsters.txt\"\n"
             "actor MarineBox : RocketAmmo replaces RocketBox { Inventory.Amount 5 }\n"
             "actor BigShotgun : Shotgun replaces Shotgun\n{\n  Weapon.AmmoGive 16\n}\n"
             "actor SoulSpawner : RandomSpawner replaces Medikit\n{\n  DropItem \"Soulsphere\", 255, 3\n"
             "  DropItem \"Megasphere\" 127\n}\n")
      .entry("actors/monsters.txt",
             "actor TheNuker : Cyberdemon 26017\n{\n  Health 8000\n  States\n  {\n  Spawn:\n    CYBR A 10 A_Look\n"
             "    Loop\n  }\n}\n"
             "actor FucketSpawnLocation : PainElemental 26016 {}\n"
             "actor Buddy : ZombieMan 26018 { +FRIENDLY }\n"
             "actor Mystery : NoSuchParent 26019 { Health 10 }\n"
             "actor Gunner : ZombieMan replaces DoomImp\n{\n  Health 90\n  DropItem \"Clip\"\n}\n")
      .entry("zscript.zs", "version \"4.10\"\nclass PSXNightmareSpectre : Demon { Default { Health 300; } }\n")
      .entry("mapinfo.txt", "DoomEdNums\n{\n  3000 = PSXNightmareSpectre\n}\n")
      .entry("maps/MAP01.wad", WadBuilder().lump("MAP01").lump("THINGS", things).build())
      .build();
}

// The mod's run against its golden files (tests/golden/actors); with
// VESKAR_UPDATE_GOLDEN set in the environment the run writes them anew.
TEST(ModActors, AModMadeInCodeGivesItsGoldenFiles) {
  TempDir dir;
  writeFile(dir / "mod.pk3", modArchive());
  const RunResult result = runProgram(veskarPath(), {"mod.pk3", "map01"}, dir.path());
  EXPECT_EQ(result.status, 0);
  const std::filesystem::path golden = sourceDir() / "tests" / "golden" / "actors";
  const bool update = std::getenv("VESKAR_UPDATE_GOLDEN") != nullptr;
  if (update) writeFile(golden / "console.txt", result.console);
  EXPECT_EQ(result.console, readFile(golden / "console.txt"));
  for (const char* file : {"thingdat.txt", "MAP01.txt", "MAP01.sum"}) {
    if (update) writeFile(golden / file, readFile(dir / file));
    EXPECT_EQ(readFile(dir / file), readFile(golden / file)) << file;
  }
}

// Freedoom: Phase 2 with every monster replaced by a child of the same
// values: the same summaries, CSV and page; its reports differ only in the
// descriptions, which are the children's names.
TEST(ModActors, FreedoomsMonstersReplacedByEqualChildren) {
  const std::filesystem::path path = "/usr/share/games/doom/freedoom2.wad";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the freedoom package is not installed";
  veskar::DefinitionTable table;
  veskar::readDefinitions(veskar::builtinDefinitions(MapFormat::Doom), table);
  std::set<int32_t> known;
  for (const veskar::ThingDef& def : table.entries) known.insert(def.type);
  std::string decorate;
  int children = 0;
  for (const veskar::StockClass& row : veskar::stockClasses(MapFormat::Doom)) {
    if (row.kind != veskar::ClassKind::Monster || !known.count(row.number)) continue;
    const std::string name(row.name);
    decorate += "actor Child" + name + " : " + name + " replaces " + name + " {}\n";
    ++children;
  }
  ASSERT_GE(children, 19);
  const std::string wad = readFile(path);
  WadBuilder modded;
  for (const Lump& lump : readLumps(wad)) modded.lump(lump.name, lump.data);
  modded.lump("DECORATE", decorate);
  TempDir with, without;
  writeFile(with / "f.wad", modded.build());
  writeFile(without / "f.wad", wad);
  const RunResult a = runProgram(veskarPath(), {"f.wad", "/A"}, with.path(), {}, false, 300);
  const RunResult b = runProgram(veskarPath(), {"f.wad", "/A"}, without.path(), {}, false, 300);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(b.status, 0);
  const std::string actors = "Actors: " + std::to_string(children) + " classes defined, " + std::to_string(children) +
                             " thing types valued\n";
  std::string console = a.console;
  ASSERT_NE(console.find(actors), std::string::npos);
  console.erase(console.find(actors), actors.size());
  EXPECT_EQ(console, b.console);
  ASSERT_EQ(with.fileNames(), without.fileNames());
  int reportsChanged = 0;
  for (const std::string& file : with.fileNames()) {
    if (file == "f.wad") continue;
    const std::string left = readFile(with / file), right = readFile(without / file);
    if (!file.ends_with(".txt") || file == "thingdat.txt") {
      EXPECT_EQ(left, right) << file;
      continue;
    }
    // A report: each line the same once its description column is blanked.
    std::istringstream l(left), r(right);
    bool changed = false;
    for (std::string x, y; std::getline(l, x);) {
      ASSERT_TRUE(std::getline(r, y)) << file;
      if (x == y) continue;
      changed = true;
      ASSERT_GE(x.size(), 51u) << file << ": " << x;
      EXPECT_EQ(x.substr(0, 22) + x.substr(51), y.substr(0, 22) + y.substr(51)) << file;
      EXPECT_EQ(x.substr(22, 5), "Child") << file << ": " << x;
    }
    reportsChanged += changed;
  }
  EXPECT_GE(reportsChanged, 30);
}

}  // namespace

namespace {

// veskarhx values a Hexen mod's actors by Hexen's stock classes; a ZMAPINFO
// without DoomEdNums defines no actor, and the run stays as it was.
TEST(ModActors, HexenAndInputsThatDefineNone) {
  TempDir dir;
  const std::string level =
      WadBuilder().lump("MAP01").lump("THINGS", hexenThing(0, 0, 0, 10030, 0x107)).lump("BEHAVIOR", "ACS").build();
  writeFile(dir / "mod.pk3", ZipBuilder()
                                 .entry("DECORATE", "actor Wolf : Ettin replaces Ettin\n{\n  Health 200\n}\n")
                                 .entry("maps/MAP01.wad", level)
                                 .build());
  RunResult result = runProgram(veskarhxPath(), {"mod.pk3", "map01"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.console.find("Actors: 1 classes defined, 1 thing types valued\n"), std::string::npos);
  EXPECT_NE(readFile(dir / "MAP01.txt").find("  200   Wolf "), std::string::npos);
  for (const std::string& zmapinfo : {std::string("map MAP01 \"A\" { }\n"), std::string("doomednums = 1\n")}) {
    TempDir with, without;
    const std::string wad = WadBuilder().lump("MAP01").lump("THINGS", doomThing(0, 0, 0, 9048, 7)).build();
    writeFile(with / "m.pk3", ZipBuilder().entry("zmapinfo.txt", zmapinfo).entry("maps/MAP01.wad", wad).build());
    writeFile(without / "m.pk3", ZipBuilder().entry("maps/MAP01.wad", wad).build());
    const RunResult a = runProgram(veskarPath(), {"m.pk3", "map01"}, with.path());
    const RunResult b = runProgram(veskarPath(), {"m.pk3", "map01"}, without.path());
    EXPECT_EQ(a.console, b.console);
    EXPECT_EQ(readFile(with / "MAP01.txt"), readFile(without / "MAP01.txt"));
    EXPECT_NE(readFile(with / "MAP01.txt").find("Unknown Thing:   9048"), std::string::npos);
  }
}

// A DECORATE entry that cannot be read is passed over and said among the
// actors' lines; the input still defines actors, and the run's status stays.
TEST(ModActors, ALumpThatCannotBeReadIsSaid) {
  TempDir dir;
  ZipEntryOptions wrongSum;
  wrongSum.crc32 = 1234;
  writeFile(dir / "mod.pk3",
            ZipBuilder()
                .entry("decorate.txt", "actor Lamp : Actor 20500 {}\n", wrongSum)
                .entry("zscript.zs", "class Z : Actor {}\n\"open")
                .entry("maps/MAP01.wad", WadBuilder().lump("MAP01").lump("THINGS", doomThing(0, 0, 0, 3004, 7)).build())
                .build());
  const RunResult result = runProgram(veskarPath(), {"mod.pk3", "map01"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.console.find("zscript.zs line 2: a string not closed\n"
                                "decorate.txt in mod.pk3 cannot be read: its CRC-32 does not match its data\n"
                                "Actors: 1 classes defined, 0 thing types valued\n"),
            std::string::npos)
      << result.console;
}

// A large text stored in a PK3, deflated and as a WAD's lump gives what the
// same text gives each other way.
TEST(ModActors, ALargeTextGivesTheSameEveryWay) {
  std::string decorate;
  for (int i = 0; i < 12000; ++i) {
    decorate += "actor Big" + std::to_string(i) + " : ZombieMan " + std::to_string(20000 + i) + "\n{\n  Health " +
                std::to_string(i + 1) + "\n  States\n  {\n  Spawn:\n    POSS AB 10 A_Look\n    Loop\n  }\n}\n";
  }
  ASSERT_GT(decorate.size(), std::size_t{1} << 20);
  const std::string things = doomThing(0, 0, 0, 20005, 7) + doomThing(8, 8, 0, 31999, 7);
  const std::string level = WadBuilder().lump("MAP01").lump("THINGS", things).build();
  ZipEntryOptions stored;
  stored.deflated = false;
  const std::string inputs[] = {
      ZipBuilder().entry("decorate.txt", decorate, stored).entry("maps/MAP01.wad", level).build(),
      ZipBuilder().entry("decorate.txt", decorate).entry("maps/MAP01.wad", level).build(),
      WadBuilder().lump("DECORATE", decorate).lump("MAP01").lump("THINGS", things).build(),
  };
  std::string firstReport;
  for (const std::string& input : inputs) {
    TempDir dir;
    writeFile(dir / "mod.pk3", input);
    const RunResult result = runProgram(veskarPath(), {"mod.pk3", "map01"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.console.find("Actors: 12000 classes defined, "), std::string::npos) << result.console;
    const std::string report = readFile(dir / "MAP01.txt");
    EXPECT_NE(report.find("Big5 "), std::string::npos);
    EXPECT_NE(report.find("Big11999 "), std::string::npos);
    if (firstReport.empty()) firstReport = report;
    EXPECT_EQ(report, firstReport);
  }
}

}  // namespace

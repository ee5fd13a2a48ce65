// DEHACKED patches (veskar): the patch reader, the revaluing rules, and
// complete runs with patches in the WAD or beside it.
#include <gtest/gtest.h>

#include <array>

#include <memory>
#include <sstream>

#include "dehacked/Patch.h"
#include "defs/BuiltinDefinitions.h"
#include "support/Fixtures.h"
#include "support/TestSupport.h"
#include "support/WadBuilder.h"

using namespace veskartest;

namespace {

// Each row pairs an input with the number read from its start and the text left over. The prefix
// picks the base: 0x is hex and a leading 0 is octal, so "010" is 8, while "09" stops after the 0
// and leaves "9". A number too big for 32 bits wraps: 4294967297 is 2^32 + 1 and reads as 1. A
// sign, a word or a bracket with no digits after it is no number.
TEST(PatchNumber, ReadAsPercentI) {
  struct Case {
    std::string text;
    std::optional<int32_t> value;
    std::string rest;
  } cases[] = {
      {"100", 100, ""},           {"-7 left", -7, " left"},      {"+12", 12, ""},
      {"0x40000000", 0x40000000, ""}, {"0X1f", 31, ""},           {"010", 8, ""},
      {"09", 0, "9"},             {"0x", 0, "x"},                {"4194310+0x40000000", 4194310, "+0x40000000"},
      {"4294967297", 1, ""},      {"  5", 5, ""},                {"SOLID", std::nullopt, ""},
      {"", std::nullopt, ""},     {"-", std::nullopt, ""},       {"(12)", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // Both outputs start with values that no row expects, so a scan that reports success without
    // setting them fails the comparison. The rest is compared only when a number was expected.
    std::string_view rest = "unset";
    int32_t value = 12345;
    const bool scanned = veskar::scanPatchNumber(c.text, value, &rest);
    EXPECT_EQ(scanned ? std::optional<int32_t>(value) : std::nullopt, c.value) << c.text;
    if (c.value) {
      EXPECT_EQ(rest, c.rest) << c.text;
    }
  }
}

// What is left of a patched table once revalue() has returned: its own table is gone by then, so
// the definitions are copied out. The helpers below pick tuple members by position, so a change in
// the order has to be made there too.
struct Revalued {
  int count = 0;
  // type -> points, and the description, of every definition after the patches
  std::vector<std::tuple<int, int, int, int, int, std::string>> definitions;  // type, health, armor, ammo, points, text
};

// The shipped Doom table revalued by the patches, each fed in pieces of
// `piece` bytes.
Revalued revalue(const std::vector<std::string>& patches, std::size_t piece = 1 << 20) {
  auto table = std::make_unique<veskar::DefinitionTable>();
  // The ASSERT macros need a function returning void, so a failed load is recorded here and the
  // function carries on.
  EXPECT_EQ(veskar::readDefinitions(veskar::builtinDefinitions(veskar::MapFormat::Doom), *table).result,
            veskar::LoadResult::Loaded);
  // One thing table takes all the patches in turn, so a later patch writes over an earlier one's
  // settings and leaves its other changes standing.
  veskar::ThingTable things = veskar::ThingTable::standard();
  for (const std::string& patch : patches) {
    // A fresh reader for each patch keeps a section left open at the end of one patch from running
    // on into the next.
    veskar::PatchReader reader(things);
    // The default piece is longer than the patches here and feeds them whole. substr shortens the
    // last piece to what is left, and an empty patch is not fed at all.
    for (std::size_t at = 0; at < patch.size(); at += piece) reader.feed(std::string_view(patch).substr(at, piece));
    // A last line without a line end is complete only when the reader is told that no more is
    // coming; the case "no line end at the end" depends on this call.
    reader.finish();
  }
  Revalued out;
  // The rules run once, on the end state of the things, and change the table in place. The
  // definitions must therefore be copied after this call.
  out.count = veskar::revalueDefinitions(things, *table);
  for (const veskar::ThingDef& def : table->entries) {
    out.definitions.emplace_back(def.type, def.health, def.armor, def.ammo, def.points, def.description);
  }
  return out;
}

// The points of the definitions of a type, in table order.
std::vector<int> pointsOf(const Revalued& r, int type) {
  // A list rather than a single number, so that comparing it with a list of one also proves that
  // the type has exactly one definition: none gives an empty list, a duplicate gives two.
  std::vector<int> points;
  for (const auto& d : r.definitions) {
    if (std::get<0>(d) == type) points.push_back(std::get<4>(d));
  }
  return points;
}

// The baseline with no patch read, for tests that expect a patch to leave every definition as it
// was.
const Revalued kUnpatched = revalue({});

// Thing 12 is the Imp, worth 60 unpatched, and Thing 16 the Baron, worth 1000, so the two columns
// show which section a setting landed in. In "Text skips its bytes", 15 + 16 = 31 bytes cover the
// Thing 12 line (15 with its line end), the hit points line (15) and the empty line (1), so only
// the Thing 16 section counts. "Text -5 10" skips 5 bytes, "abcde". A FRIEND flag brings the
// points to 0, while flags that merely lack COUNTKILL leave the Imp at 60 and uncounted.
TEST(Revalue, TheGrammarsTolerance) {
  struct Case {
    const char* kind;
    std::string patch;
    int count;
    int imp;    // the Imp's (3001) points after the patch
    int baron;  // the Baron's (3003)
  } cases[] = {
      {"hit points", "Thing 12 (Imp)\nHit points = 100\n", 1, 100, 1000},
      {"CR LF and blanks", "  thing 12 (Imp) \r\n\tHIT POINTS\t=\t100 \r\n", 1, 100, 1000},
      {"a comment does not end the section", "Thing 12\n# note\nHit points = 100\n", 1, 100, 1000},
      {"an empty line ends it", "Thing 12\n\nHit points = 100\n", 0, 60, 1000},
      {"a Thing line inside a section", "Thing 16\nThing 12\nHit points = 9\n", 1, 60, 9},
      {"the last setting wins", "Thing 12\nHit points = 1\n\nThing 12\nHit points = 2\n", 1, 2, 1000},
      {"text after the number", "Thing 12\nHit points = 300 points\n", 1, 300, 1000},
      {"a value with no number", "Thing 12\nHit points = many\n", 0, 60, 1000},
      {"unknown fields", "Thing 12\nSpeed = 10\nMass = 5\n", 0, 60, 1000},
      {"a section below 1", "Thing 0\nHit points = 5\n\nThing -3\nHit points = 5\n", 0, 60, 1000},
      {"other sections", "Frame 12\nHit points = 5\n\n[STRINGS]\nThing 12\nHit points = 5\n", 0, 60, 1000},
      {"Text skips its bytes", "Text 15 16\nThing 12 (Imp)\nHit points = 1\n\nThing 16\nHit points = 5\n", 1, 60, 5},
      // Four bytes without the CR: "ab", the LF and "c".
      {"Text does not count CR", "Text 2 2\r\nab\r\ncThing 12\nHit points = 7\n", 1, 7, 1000},
      {"text in any case", "TEXT 1 1\nxy\nThing 12\nHit points = 7\n", 1, 7, 1000},
      // The two numbers as %i reads them one after the other; a sum below 1
      // skips nothing.
      {"Text 0+4", "Text 0+4\nabcdThing 12\nHit points = 7\n", 1, 7, 1000},
      {"Text -5 10", "Text -5 10\nabcdeThing 12\nHit points = 7\n", 1, 7, 1000},
      {"Text -20 10", "Text -20 10\nThing 12\nHit points = 7\n", 1, 7, 1000},
      {"Bits by name", "Thing 12\nBits = SOLID|shootable|Friend\n", 1, 0, 1000},
      {"Bits by number", "Thing 12\nBits = 0x40400000\n", 1, 0, 1000},
      {"Bits without COUNTKILL", "Thing 12\nBits = SOLID+SHOOTABLE\n", 0, 60, 1000},
      {"empty Bits, then hit points", "Thing 12\nBits =\nHit points = 80\n", 1, 80, 1000},
      {"no line end at the end", "Thing 12\nHit points = 45", 1, 45, 1000},
  };
  for (const Case& c : cases) {
    // The same answer is due however the patch is cut up. Pieces of one byte split every line,
    // every CR LF and every skipped text; pieces of three put the cuts at changing places in the
    // lines.
    for (std::size_t piece : {std::size_t{1} << 20, std::size_t{1}, std::size_t{3}}) {
      Revalued r = revalue({c.patch}, piece);
      EXPECT_EQ(r.count, c.count) << c.kind << " in pieces of " << piece;
      EXPECT_EQ(pointsOf(r, 3001), std::vector<int>{c.imp}) << c.kind << " in pieces of " << piece;
      EXPECT_EQ(pointsOf(r, 3003), std::vector<int>{c.baron}) << c.kind << " in pieces of " << piece;
    }
  }
}

// The values of the definitions of a type: health, armor, ammo, points.
std::vector<std::array<int, 4>> valuesOf(const Revalued& r, int type) {
  // All four values are needed where a rule clears or keeps the whole definition: the points of a
  // pickup are 0 anyway and would not show the difference.
  std::vector<std::array<int, 4>> values;
  for (const auto& d : r.definitions) {
    if (std::get<0>(d) == type) values.push_back({std::get<1>(d), std::get<2>(d), std::get<3>(d), std::get<4>(d)});
  }
  return values;
}

// Rule 1 (a type that places nothing any more gets 0 for all four values) on
// a pickup whose values are not 0, and rule 2 (a type whose first entry is
// unchanged keeps its values) on a type an unchanged entry still places.
TEST(Revalue, TheRulesOnTypesOfEveryValue) {
  // The stimpack's entry moves to a new type: 2011 places nothing.
  Revalued moved = revalue({"Thing 54 (Stimpack)\nID # = 20054\n"});
  EXPECT_EQ(moved.count, 1);
  // The definition stays in the table with zeros instead of being removed, hence one row of zeros
  // and not an empty list.
  EXPECT_EQ(valuesOf(moved, 2011), (std::vector<std::array<int, 4>>{{0, 0, 0, 0}}));
  // The Imp's entry takes the Shotgun Guy's type, with other hit points: the
  // Shotgun Guy's own entry comes first and is unchanged, so type 9 keeps its
  // values, and 3001 places nothing.
  Revalued taken = revalue({"Thing 12 (Imp)\nID # = 9\nHit points = 999\nBits = COUNTKILL\n"});
  // Only 3001 is counted. Type 9 is now on two entries, but its first one is untouched, so the 999
  // hit points of the second do not reach it and its points stay 30.
  EXPECT_EQ(taken.count, 1);
  EXPECT_EQ(valuesOf(taken, 9), (std::vector<std::array<int, 4>>{{0, 0, 0, 30}}));
  EXPECT_EQ(valuesOf(taken, 3001), (std::vector<std::array<int, 4>>{{0, 0, 0, 0}}));
  // The Shotgun's type, given to the armor's entry: armor 2018 places
  // nothing; 2001 is still the Shotgun's, unchanged, and keeps its ammo.
  Revalued armor = revalue({"Thing 44\nID # = 2001\nHit points = 5\n"});
  EXPECT_EQ(valuesOf(armor, 2018), (std::vector<std::array<int, 4>>{{0, 0, 0, 0}}));
  // The 5 hit points belong to the second entry on type 2001 and leave no trace in its values.
  EXPECT_EQ(valuesOf(armor, 2001), (std::vector<std::array<int, 4>>{{0, 0, 560, 0}}));
}

// Long sections, whose lines are passed over many bytes at a time: every line
// that matters is found wherever it falls, and no other line is taken for one.
TEST(Revalue, LongSectionsAtEveryOffset) {
  // Each round makes the filler one byte longer, from 9 bytes with its line end up to 48, and so
  // moves every later line to a new offset.
  for (int pad = 0; pad < 40; ++pad) {
    // Speed is a field the reader passes over, so the filler changes positions and nothing else.
    const std::string filler = "Speed = " + std::string(static_cast<std::size_t>(pad), '8') + "\n";
    const std::string patch =
        "Thing 12 (Imp)\n" + filler + "Initial frame = 1\nHeight = 5\nInjury frame = 3\nBIts =\n" + filler +
        "Thing 16\nHit points = 1\n" + filler + "  Hit points = " + std::to_string(100 + pad) + "\r\n" +
        filler + "\t \r\n" + "Frame 1\n" + filler + "Hit points = 2\nID # = 3003\n" + filler + "\n" +
        "Thing 2\n" + filler + "Bits=FRIEND\nHit points=5\n\n" +
        "Thing 16 (Baron)\n" + filler + "iD # = 3003\n" + filler + "hIT points = " + std::to_string(2000 + pad) +
        "\n" + filler + "Mass = 5";
    // The third size grows with the filler, so the cuts between pieces move against the lines from
    // round to round.
    for (std::size_t piece : {patch.size(), std::size_t{1}, std::size_t{17} + static_cast<std::size_t>(pad)}) {
      Revalued r = revalue({patch}, piece);
      // The three are 3004, 3001 and 3003, one for each Thing section that took effect.
      EXPECT_EQ(r.count, 3) << "pad " << pad << ", pieces of " << piece;
      // Thing 2 places type 3004. Its FRIEND flag outweighs the 5 hit points set after it, so the
      // points are 0.
      EXPECT_EQ(pointsOf(r, 3004), std::vector<int>{0}) << "pad " << pad << ", pieces of " << piece;
      // Neither the 1 set earlier in the section nor the 2 under Frame 1 may show up here.
      EXPECT_EQ(pointsOf(r, 3001), std::vector<int>{100 + pad}) << "pad " << pad << ", pieces of " << piece;
      EXPECT_EQ(pointsOf(r, 3003), std::vector<int>{2000 + pad}) << "pad " << pad << ", pieces of " << piece;
    }
  }
}

// Definitions for types the table lacks are added at its end, so these checks count back from the
// last one. They compare whole rows, because the name and its star are part of the result.
TEST(Revalue, TheRulesForEachType) {
  // Rule 1 with a type the table does not know: a starred definition named
  // after the entry that was on it. Rule 4 for a new entry with no name.
  Revalued moved = revalue({"Thing 140 (Dog)\nID # = 30000\n\nThing 160\nID # = 31000\nHit points = 45\nBits = COUNTKILL\n"});
  EXPECT_EQ(moved.count, 3);  // 888 places nothing, 30000 the dog, 31000 the new entry
  EXPECT_EQ(moved.definitions[moved.definitions.size() - 3], std::make_tuple(888, 0, 0, 0, 0, std::string("*Dog")));
  EXPECT_EQ(moved.definitions[moved.definitions.size() - 2], std::make_tuple(30000, 0, 0, 0, 500, std::string("Dog")));
  // With no name in brackets on the section line, the entry's own number makes the description.
  EXPECT_EQ(moved.definitions.back(), std::make_tuple(31000, 0, 0, 0, 45, std::string("Thing 160")));
  // Rule 5 for a type the table does not know: four zero values.
  Revalued decoration = revalue({"Thing 150 ((Column))\nID # = 29999\nHit points = 10\n"});
  // Only the outer pair of brackets is taken off: "((Column))" gives "(Column)", with the star in
  // front.
  EXPECT_EQ(decoration.definitions.back(), std::make_tuple(29999, 0, 0, 0, 0, std::string("*(Column)")));
  // Rule 5 leaves a definition with points 0 as it is; rule 6 changes nothing.
  Revalued barrel = revalue({"Thing 31 (Barrel)\nHit points = 5\n\nThing 30 (Column)\nBits = SOLID\n"});
  // The count is 1 although the table equals the unpatched one, so it can't be used to tell
  // whether any value changed.
  EXPECT_EQ(barrel.count, 1);
  EXPECT_EQ(barrel.definitions, kUnpatched.definitions);
  // A type number outside 1 to 32767 is none; a name is cut to 29 characters.
  Revalued gone = revalue({"Thing 12\nID # = 40000\n\nThing 170 (" + std::string(40, 'n') + ")\nID # = 31500\nBits = 4194304\nHit points = 1"});
  // With its type number out of range the Imp's entry places nothing, so 3001 drops to 0 as it
  // does when the entry moves to another type.
  EXPECT_EQ(pointsOf(gone, 3001), std::vector<int>{0});
  // 4194304 is 0x400000, the COUNTKILL flag given as a number. It makes the new type a monster, so
  // its description has no star.
  EXPECT_EQ(std::get<5>(gone.definitions.back()), std::string(29, 'n'));
  // Two patches: the later's setting wins; hit points past 16 bits stay.
  Revalued two = revalue({"Thing 16\nHit points = 2000\n", "Thing 16\nHit points = 70000\n"});
  // Cut to 16 bits, 70000 would come out as 70000 - 65536 = 4464.
  EXPECT_EQ(pointsOf(two, 3003), std::vector<int>{70000});
}

// Complete runs of veskar.
class DehackedRun : public ::testing::Test {
 protected:
  // Two Imps, a Baron, a lost soul and a thing of type 3500, on every skill.
  static std::string things() {
    // Unpatched, these come to 2 x 60 + 1000 + 100 = 1220 points on skill 3. Type 3500 has no
    // shipped definition and adds nothing until a patch gives it one.
    return doomThing(0, 0, 0, 3001, 7) + doomThing(1, 1, 0, 3001, 7) + doomThing(2, 2, 0, 3003, 7) +
           doomThing(3, 3, 0, 3006, 7) + doomThing(4, 4, 0, 3500, 7);
  }
  // The program runs inside the test's own folder, so relative names in the arguments and the
  // files it writes all belong there.
  RunResult run(const std::vector<std::string>& arguments, const std::string& program = veskarPath()) {
    return runProgram(program, arguments, dir.path());
  }
  // The report's definition lines, and its skill 3 totals line.
  std::pair<std::string, std::string> report(const std::string& file = "MAP01.txt") {
    // Reads the report line by line with a flag for being inside the definition list. The heading
    // line with DESCRIPTION switches it on and the next form feed switches it off, and neither of
    // those lines is itself collected.
    std::istringstream in(readFile(dir / file));
    std::string lines, totals;
    bool inList = false;
    for (std::string line; std::getline(in, line);) {
      // Reports end their lines with CR LF; without the CR the lines can be compared with plain
      // text on every platform.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find("DESCRIPTION") != std::string::npos) inList = true;
      else if (line.find('\f') != std::string::npos) inList = false;
      else if (inList && !line.empty()) lines += line + "\n";
      // Only the first line that starts this way is kept; later ones that look the same are passed
      // over.
      if (line.rfind(" 3    ", 0) == 0 && totals.empty()) totals = line;
    }
    return {lines, totals};
  }
  // gtest builds a new fixture for each test, so no files carry over between tests. Cases looped
  // over inside one test do share the folder.
  TempDir dir;
};

// Everything a run on one level prints before its patches are reported. A test puts its expected
// DEHACKED line, if any, between this and kWriting, which also fixes the order of the steps.
const std::string kHead = kBannerLine + "Opened file: level.wad\n\nLevel Address Found\nTHINGS Entry Found\n" +
                          "veskar3x.dat not found: using the built-in Doom definitions\n";
// A run writes thingdat.txt too, but does not announce it on the console.
const std::string kWriting = "Writing data to MAP01.txt\nWriting data to MAP01.sum\n";

// The report's definition lines when the Stone Imp is added on type 3500.
const std::string kWithStoneImp =
    "   2    2    2   60   Imp                               0    0    0 3001\n"
    "   1    1    1 1000   Baron of Hell                     0    0    0 3003\n"
    "   1    1    1  100   Lost Soul                         0    0    0 3006\n"
    "   1    1    1  777   Stone Imp                         0    0    0 3500\n";

// The points are the skill 3 total. The first case gives 2 x 100 + 2000 + 100 = 2300, and the
// Stone Imp adds 777 to 1220 for 1997. The moved Imp leaves two things worth 0 and one of type
// 3500 worth 60: 1000 + 100 + 60 = 1160. With the Baron a friend it is 2 x 60 + 50 = 170. In the
// Text case the second Thing 12 line lies inside the Baron's section, so the 9 is his: 120 + 9 +
// 100 = 229.
TEST_F(DehackedRun, TheWorkedExamples) {
  struct Case {
    const char* kind;
    std::string patch;
    // Only the patch line. It is empty where nothing was revalued, since the run then prints no
    // such line.
    std::string console;
    std::string definitions;
    std::string points;
  } cases[] = {
      {"hit points changed",
       "Patch File for DeHackEd v3.0\nDoom version = 19\nPatch format = 6\n\nThing 12 (Imp)\nHit points = 100\n\n"
       "Thing 16 (Baron of Hell)\nHit points = 2000\n",
       "DEHACKED: 2 thing types revalued\n",
       "   2    2    2  100   Imp                               0    0    0 3001\n"
       "   1    1    1 2000   Baron of Hell                     0    0    0 3003\n"
       "   1    1    1  100   Lost Soul                         0    0    0 3006\n",
       "2300"},
      {"a new monster on Thing 151",
       "Thing 151 (Stone Imp)\nID # = 3500\nHit points = 777\nBits = SOLID+SHOOTABLE+COUNTKILL\n",
       "DEHACKED: 1 thing types revalued\n",
       kWithStoneImp,
       "1997"},
      {"a new monster, flags by number",
       "Thing 151 (Stone Imp)\nID # = 3500\nHit points = 777\nBits = 0x00400006\n",
       "DEHACKED: 1 thing types revalued\n",
       kWithStoneImp,
       "1997"},
      {"the Imp moved", "Thing 12 (Imp)\nID # = 3500\n", "DEHACKED: 2 thing types revalued\n",
       "   2    2    2    0   Imp                               0    0    0 3001\n"
       "   1    1    1 1000   Baron of Hell                     0    0    0 3003\n"
       "   1    1    1  100   Lost Soul                         0    0    0 3006\n"
       "   1    1    1   60   Imp                               0    0    0 3500\n",
       "1160"},
      {"FRIEND and the lost soul",
       "Thing 16 (Baron of Hell)\nBits = SOLID+SHOOTABLE+COUNTKILL+FRIEND\n\nThing 19 (Lost Soul)\nHit points = 50\n",
       "DEHACKED: 2 thing types revalued\n",
       "   2    2    2   60   Imp                               0    0    0 3001\n"
       "   1    1    1    0   Baron of Hell                     0    0    0 3003\n"
       "   1    1    1   50   Lost Soul                         0    0    0 3006\n",
       "170"},
      {"a Text section",
       "Text 15 16\nThing 12 (Imp)\nHit points = 1\n\nThing 16 (Baron)\nHit points = 5\nThing 12\nHit points = 9\n",
       "DEHACKED: 1 thing types revalued\n",
       "   2    2    2   60   Imp                               0    0    0 3001\n"
       "   1    1    1    9   Baron of Hell                     0    0    0 3003\n"
       "   1    1    1  100   Lost Soul                         0    0    0 3006\n",
       "229"},
      {"a patch that changes no thing", "Frame 12\nDuration = 4\n\n[STRINGS]\nGOTARMOR = Armor!\n", "",
       "   2    2    2   60   Imp                               0    0    0 3001\n"
       "   1    1    1 1000   Baron of Hell                     0    0    0 3003\n"
       "   1    1    1  100   Lost Soul                         0    0    0 3006\n",
       "1220"},
  };
  for (const Case& c : cases) {
    // Every case writes over the same WAD and the run over the same outputs, so the report read
    // below belongs to the current case.
    writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("THINGS", things()).lump("DEHACKED", c.patch).build());
    RunResult result = run({"level.wad", "map01"});
    EXPECT_EQ(result.status, 0) << c.kind;
    EXPECT_EQ(result.console, kHead + c.console + kWriting) << c.kind;
    auto [definitions, totals] = report();
    EXPECT_EQ(definitions, c.definitions) << c.kind;
    // The total stands right-aligned in the last eight characters, so "170" is compared with five
    // blanks in front of it.
    EXPECT_EQ(totals.substr(totals.size() - 8), std::string(8 - std::string(c.points).size(), ' ') + c.points) << c.kind;
  }
}

TEST_F(DehackedRun, EveryLumpInOrderTheLaterWins) {
  // One patch lies before the level and one after it, the second under a lower-case name, and both
  // must be found. The Imp goes to 100 and then to 7; the Baron's 2000 comes from the first patch
  // alone.
  writeFile(dir / "level.wad", WadBuilder()
                                   .lump("DEHACKED", "Thing 12\nHit points = 100\n\nThing 16\nHit points = 2000\n")
                                   .lump("MAP01")
                                   .lump("THINGS", things())
                                   .lump("dehacked", "Thing 12\nHit points = 7\n")
                                   .build());
  // All the lumps together give one line, and the Imp, set by both, counts once.
  EXPECT_EQ(run({"level.wad", "map01"}).console, kHead + "DEHACKED: 2 thing types revalued\n" + kWriting);
  auto [definitions, totals] = report();
  EXPECT_NE(definitions.find("   2    2    2    7   Imp"), std::string::npos);
  EXPECT_NE(definitions.find("   1    1    1 2000   Baron"), std::string::npos);
}

TEST_F(DehackedRun, APatchFileBesideTheWad) {
  const std::string wad = WadBuilder().lump("MAP01").lump("THINGS", things()).build();
  // The folder's name has a dot of its own: only the extension of the file name may be exchanged
  // for the patch's.
  std::filesystem::create_directory(dir / "maps.v2");
  writeFile(dir / "maps.v2" / "level.wad", wad);
  writeFile(dir / "maps.v2" / "level.deh", "Thing 16 (Baron)\nHit points = 1500\n");
  RunResult result = run({"maps.v2/level.wad", "map01"});
  EXPECT_EQ(result.console, kBannerLine + "Opened file: maps.v2/level.wad\n\nLevel Address Found\nTHINGS Entry Found\n" +
                                "veskar3x.dat not found: using the built-in Doom definitions\n"
                                "DEHACKED file maps.v2/level.deh: 1 thing types revalued\n" + kWriting);
  // The report is read from the working folder, not from maps.v2, where the WAD and its patch are.
  EXPECT_NE(report().first.find("1500   Baron"), std::string::npos);

  // A WAD path without an extension; the upper-case name when there is no
  // lower-case one (on a file system that tells them apart).
  writeFile(dir / "level", wad);
  writeFile(dir / "level.DEH", "Thing 16\nHit points = 1600\n");
  // The check stops at the dot, because a file system that ignores case may let the file be found
  // under either spelling.
  EXPECT_NE(run({"level", "map01"}).console.find("DEHACKED file level."), std::string::npos);
  EXPECT_NE(report().first.find("1600   Baron"), std::string::npos);

  // A DEHACKED lump in the WAD wins: the file is not read.
  writeFile(dir / "lumped.wad", WadBuilder().lump("MAP01").lump("THINGS", things()).lump("DEHACKED", "Thing 16\nHit points = 1700\n").build());
  writeFile(dir / "lumped.deh", "not read");
  // The colon straight after DEHACKED marks a patch from a lump; one from a file would read
  // "DEHACKED file" and its name.
  EXPECT_NE(run({"lumped.wad", "map01"}).console.find("DEHACKED: 1 thing types revalued"), std::string::npos);
  EXPECT_NE(report().first.find("1700   Baron"), std::string::npos);
}

// Paths in any script: opened and shown as typed (UTF-8), the patch found
// beside the WAD by its name in the folder's listing.
TEST_F(DehackedRun, PathsOfAnyScript) {
  const std::string wad = WadBuilder().lump("MAP01").lump("THINGS", things()).build();
  for (const std::string folder : {"\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B", "\xE5\x9C\xB0\xE5\x9B\xB3"}) {
    // A path built from a u8string takes the bytes as UTF-8. Built from a plain string it would
    // use the platform's narrow encoding, which on Windows need not be UTF-8.
    const std::filesystem::path where = dir.path() / std::filesystem::path(std::u8string(folder.begin(), folder.end()));
    std::filesystem::create_directory(where);
    const std::string stem = folder + "1";
    writeFile(where / std::filesystem::path(std::u8string(stem.begin(), stem.end()) + u8".wad"), wad);
    writeFile(where / std::filesystem::path(std::u8string(stem.begin(), stem.end()) + u8".deh"),
              "Thing 16\nHit points = 1500\n");
    // The argument is the plain UTF-8 string, and the console must return the same bytes, for the
    // WAD and for the patch.
    const std::string path = folder + "/" + stem + ".wad";
    RunResult result = run({path, "map01"});
    EXPECT_EQ(result.status, 0) << path;
    EXPECT_EQ(result.console, kBannerLine + "Opened file: " + path + "\n\nLevel Address Found\nTHINGS Entry Found\n" +
                                  "veskar3x.dat not found: using the built-in Doom definitions\n"
                                  "DEHACKED file " + folder + "/" + stem + ".deh: 1 thing types revalued\n" + kWriting);
    EXPECT_NE(report().first.find("1500   Baron"), std::string::npos) << path;
  }
}

TEST_F(DehackedRun, APatchFileThatCannotBeReadEndsTheRun) {
  writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("THINGS", things()).build());
  // A folder of that name is there but can't be opened as a file. This differs from having no
  // patch, which lets the run go on.
  std::filesystem::create_directory(dir / "level.deh");
  RunResult result = run({"level.wad", "map01"});
  EXPECT_EQ(result.console, kHead + "Input File Open Error: level.deh\n\n");
  EXPECT_EQ(result.status, 1);
  // The patch is read before any output file is created, so the failed run leaves no report.
  EXPECT_FALSE(std::filesystem::exists(dir / "MAP01.txt"));
}

TEST_F(DehackedRun, NoOutputOverwritesThePatchFile) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a symbolic link";
#else
  writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("THINGS", things()).build());
  writeFile(dir / "level.deh", "Thing 16\nHit points = 1500\n");
  // The link's target is relative to the link itself, so opening MAP01.txt for writing would reach
  // level.deh in the same folder.
  std::filesystem::create_symlink("level.deh", dir / "MAP01.txt");
  RunResult result = run({"level.wad", "map01"});
  // By this point the patch has been read and applied. The run stops when it comes to open the
  // report, after announcing it.
  EXPECT_EQ(result.console, kHead + "DEHACKED file level.deh: 1 thing types revalued\nWriting data to MAP01.txt\n"
                                    "Output File Open Error: MAP01.txt would overwrite level.deh\n\n");
  EXPECT_EQ(result.status, 1);
  // Merely opening the file for output would have emptied it, so its contents are checked as well
  // as the message.
  EXPECT_EQ(readFile(dir / "level.deh"), "Thing 16\nHit points = 1500\n");
#endif
}

TEST_F(DehackedRun, VeskarhxReadsNoPatch) {
  writeFile(dir / "level.wad", WadBuilder()
                                   .lump("MAP01")
                                   .lump("THINGS", hexenThing(1, 1, 0, 3001, 0x0107))
                                   .lump("BEHAVIOR")
                                   .lump("DEHACKED", "Thing 12\nHit points = 100\n")
                                   .build());
  RunResult result = run({"level.wad", "map01"}, veskarhxPath());
  EXPECT_EQ(result.status, 0);
  // The lump is there but must leave no word on the console, not even a count of nothing.
  EXPECT_EQ(result.console.find("DEHACKED"), std::string::npos);
}

TEST_F(DehackedRun, EveryLevelOfAnAllLevelsRunAndUdmfLevels) {
  writeFile(dir / "level.wad", WadBuilder()
                                   .lump("MAP01")
                                   .lump("THINGS", things())
                                   .lump("MAP02")
                                   .lump("TEXTMAP", textmapOf(things(), false))
                                   .lump("ENDMAP")
                                   .lump("DEHACKED", "Thing 12\nHit points = 100\n")
                                   .build());
  RunResult result = run({"level.wad", "/A"});
  EXPECT_EQ(result.status, 0);
  // Definitions and patches are read once, before the first level, so their lines come ahead of
  // every Level line. In a run on one level they follow the level's lookup.
  EXPECT_EQ(result.console, kBannerLine + "Opened file: level.wad\n\n"
                                "veskar3x.dat not found: using the built-in Doom definitions\n"
                                "DEHACKED: 1 thing types revalued\n"
                                "Level MAP01\nTHINGS Entry Found\n" + kWriting +
                                "Level MAP02\nTEXTMAP Entry Found\nWriting data to MAP02.txt\nWriting data to MAP02.sum\n"
                                "Writing data to all-levels.sum\nWriting data to all-levels.csv\n"
                                "Writing data to all-levels.html\n");
  EXPECT_NE(report("MAP01.txt").first.find("  100   Imp"), std::string::npos);
  // Both levels hold the same things, one in binary form and one as text, so the patched lists and
  // totals must agree.
  EXPECT_EQ(report("MAP02.txt"), report("MAP01.txt"));
}

// Friends: listed with "Friend", never tallied.
TEST(Friends, AreListedButNeverCounted) {
  TempDir dir;
  // Both programs read this file, so all three formats are measured with the same two definitions:
  // 60 points for the Imp, 1000 for the Baron.
  writeFile(dir / "veskar3x.dat", "Imp\n3001 0 0 0 60\nBaron\n3003 0 0 0 1000\n!\n");
  // Each WAD holds an Imp and three Barons: a friend, one that is no friend, and a
  // multiplayer-only friend. In Doom flags, 0x87 is 7 plus the friend bit 0x80, 0x187 adds the
  // guard bit 0x100 that cancels it, and 0x97 adds 0x10 for multiplayer. In Hexen flags the friend
  // bit is 0x2000, so 0x80 makes no friend there, and 0x2007 lacks the 0x100 for single player.
  struct Case {
    const char* kind;
    std::string program;
    std::string wad;
  } cases[] = {
      {"Doom map format", veskarPath(),
       WadBuilder()
           .lump("MAP01")
           .lump("THINGS", doomThing(1, 1, 0, 3001, 7) + doomThing(2, 2, 0, 3003, 0x87) + doomThing(3, 3, 0, 3003, 0x187) +
                               doomThing(4, 4, 0, 3003, 0x97))
           .build()},
      {"Hexen map format", veskarhxPath(),
       WadBuilder()
           .lump("MAP01")
           .lump("THINGS", hexenThing(1, 1, 0, 3001, 0x107) + hexenThing(2, 2, 0, 3003, 0x2107) +
                               hexenThing(3, 3, 0, 3003, 0x0107 | 0x0080) + hexenThing(4, 4, 0, 3003, 0x2007))
           .lump("BEHAVIOR")
           .build()},
      {"UDMF", veskarPath(),
       WadBuilder()
           .lump("MAP01")
           .lump("TEXTMAP",
                 "thing { x = 1; y = 1; type = 3001; skill1 = true; skill3 = true; skill4 = true; single = true; }\n"
                 "thing { x = 2; y = 2; type = 3003; skill2 = true; skill3 = true; skill4 = true; single = true; "
                 "friend = true; }\n"
                 "thing { x = 3; y = 3; type = 3003; skill1 = true; skill3 = true; skill4 = true; single = true; "
                 "friend = false; }\n"
                 "thing { x = 4; y = 4; type = 3003; skill1 = true; skill3 = true; skill4 = true; friend = TRUE; }\n")
           .lump("ENDMAP")
           .build()},
  };
  for (const Case& c : cases) {
    writeFile(dir / "level.wad", c.wad);
    RunResult result = runProgram(c.program, {"level.wad", "map01"}, dir.path());
    // Without a finished run there are no files to read, so the test ends here and shows the
    // console.
    ASSERT_EQ(result.status, 0) << c.kind << result.console;
    const std::string listing = readFile(dir / "thingdat.txt");
    // The friend, the thing whose guard bit (or missing friend bit) makes it
    // no friend, and a friend that is multiplayer-only.
    EXPECT_NE(listing.find(dos("     1      2      2      0   3003      7   | X | X | X |   |   |  Friend\n")), std::string::npos)
        << c.kind;
    // The line end right after the last bar proves that no remark follows.
    EXPECT_NE(listing.find(dos("     2      3      3      0   3003      7   | X | X | X |   |   |\n")), std::string::npos) << c.kind;
    EXPECT_NE(listing.find(dos("     3      4      4      0   3003     23   | X | X | X |   | X |  Multi\n")), std::string::npos)
        << c.kind;
    const std::string report = readFile(dir / "MAP01.txt");
    // Three Barons are on the map, but the friend and the multiplayer-only one are left out, so
    // each count is 1.
    EXPECT_NE(report.find(dos("   1    1    1 1000   Baron")), std::string::npos) << c.kind;
    // 60 for the Imp and 1000 for the one Baron that counts.
    EXPECT_NE(report.find(dos("1+2          0        0        0     1060\n")), std::string::npos) << c.kind;
  }
}

}  // namespace

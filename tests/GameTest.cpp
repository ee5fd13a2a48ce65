// The games other than single play: who is left out of each, in each
// format, the options that choose them, and the counts on real data.
#include <map>
#include <sstream>

#include "io/ByteReader.h"
#include "support/Programs.h"
#include "things/Game.h"
#include "things/Things.h"
#include "udmf/ThingReader.h"

using namespace veskartest;
using veskar::Game;
using veskar::GameMode;
using veskar::PlayerClass;

namespace {

// The default game is single play with no class chosen. PlayerClass::Every means that the class
// bits of a thing are not looked at, which differs from choosing one class: a thing for the
// fighter alone is in kSingle and kFighter but not in kCleric.
const Game kSingle{};
const Game kCoop{GameMode::Cooperative, PlayerClass::Every};
const Game kDm{GameMode::Deathmatch, PlayerClass::Every};
const Game kFighter{GameMode::Single, PlayerClass::Fighter};
const Game kCleric{GameMode::Single, PlayerClass::Cleric};
const Game kCoopMage{GameMode::Cooperative, PlayerClass::Mage};
const Game kDmCleric{GameMode::Deathmatch, PlayerClass::Cleric};

// A thing of one format as the scan sees it.
veskar::MapThing binaryThing(veskar::MapFormat format, uint16_t raw) {
  // raw goes into the record unchanged, so a caller must write it in the bits of the format it
  // names: 0x0080 is a friend in the Doom format and the mage's bit in the Hexen format.
  const std::string record = format == veskar::MapFormat::Doom ? doomThing(0, 0, 0, 1, raw) : hexenThing(0, 0, 0, 1, raw);
  return veskar::decodeMapThing(format, reinterpret_cast<const unsigned char*>(record.data()));
}

// Reads a one-thing TEXTMAP from memory through the same reader and source as a real level. skill1
// is set so that the thing is on a skill, and the keys under test follow it. The checks are EXPECT
// and not ASSERT because GoogleTest's fatal assertions need a function that returns void.
veskar::MapThing udmfThing(const std::string& keys) {
  const std::string text = "thing { type = 1; skill1 = true; " + keys + " }";
  veskar::ByteReader wad = memoryWad(text);
  veskar::TextmapThings read = veskar::readTextmap(wad, static_cast<uint32_t>(text.size()));
  EXPECT_FALSE(read.error) << keys;
  veskar::KeptThingSource source(read.things);
  veskar::MapThing thing;
  EXPECT_TRUE(source.next(thing));
  return thing;
}

// What the listing marks after the columns, and whether the game counts it.
std::pair<std::string, bool> judged(const veskar::MapThing& thing, const Game& game) {
  // The line is made by the listing's own formatter, and the count asks counts() with the same
  // mask, so a test sees whether the two agree. The formatter's last argument is true in single
  // play alone, where multiplayer-only things get their mark.
  char line[veskar::kThingLineMax];
  const std::size_t n = veskar::formatThingColumns(line, thing, veskar::listingFieldTable(), game.absentMask(),
                                                   game.mode == veskar::GameMode::Single);
  const std::string columns(line, n);
  // What follows the last bar is the mark. A line that ends with the bar gives an empty string,
  // the expected value for a thing without a mark.
  const std::size_t mark = columns.rfind('|') + 1;
  return {columns.substr(mark), veskar::counts(game, game.absentMask(), thing)};
}

TEST(Games, WhoIsLeftOutOfEachGameInEachFormat) {
  using veskar::MapFormat;
  // The rows also fix which mark wins when several apply. Left out beats Friend, as with 0x00C7 in
  // cooperative play, and Multi beats Friend in single play, as with 0x0097; outside single play
  // that same thing is marked Friend.
  const std::string in = "", multi = "  Multi", friendly = "  Friend", out = "  Left out";
  struct Case {
    const char* what;
    // In the Doom format the bits take a thing out of a game: 0x0010 single play, 0x0020
    // deathmatch, 0x0040 cooperative play, with 0x0100 as the guard that voids the last two. In
    // the Hexen format they put it in: 0x0100, 0x0200 and 0x0400 for single play, cooperative play
    // and deathmatch, and 0x0020, 0x0040 and 0x0080 for fighter, cleric and mage.
    veskar::MapThing thing;
    Game game;
    std::string mark;
    // A mark and a count are expected separately because the mark alone does not say why a thing
    // is not counted. A class is judged before single play is: 0x0607 has no class bit and is Left
    // out for the fighter, while 0x06E7 has them all and is Multi.
    bool counted;
  } cases[] = {
      // Doom: multiplayer-only things join cooperative play and deathmatch,
      // where they are marked no more; later engines' "not in" bits, unless guarded.
      {"doom, every game", binaryThing(MapFormat::Doom, 0x0007), kCoop, in, true},
      {"doom, multiplayer-only in single play", binaryThing(MapFormat::Doom, 0x0017), kSingle, multi, false},
      {"doom, multiplayer-only in coop", binaryThing(MapFormat::Doom, 0x0017), kCoop, in, true},
      {"doom, multiplayer-only in dm", binaryThing(MapFormat::Doom, 0x0017), kDm, in, true},
      {"doom, not in coop, in single play", binaryThing(MapFormat::Doom, 0x0047), kSingle, in, true},
      {"doom, not in coop, in coop", binaryThing(MapFormat::Doom, 0x0047), kCoop, out, false},
      {"doom, not in coop, in dm", binaryThing(MapFormat::Doom, 0x0047), kDm, in, true},
      {"doom, not in dm, in dm", binaryThing(MapFormat::Doom, 0x0027), kDm, out, false},
      {"doom, not in dm, in coop", binaryThing(MapFormat::Doom, 0x0027), kCoop, in, true},
      {"doom, guarded, in coop", binaryThing(MapFormat::Doom, 0x0167), kCoop, in, true},
      {"doom, guarded, in dm", binaryThing(MapFormat::Doom, 0x0127), kDm, in, true},
      {"doom, a friend in coop", binaryThing(MapFormat::Doom, 0x0087), kCoop, friendly, false},
      {"doom, a friend not in coop", binaryThing(MapFormat::Doom, 0x00C7), kCoop, out, false},
      {"doom, a multiplayer-only friend", binaryThing(MapFormat::Doom, 0x0097), kDm, friendly, false},
      {"doom, a multiplayer-only friend in single play", binaryThing(MapFormat::Doom, 0x0097), kSingle, multi, false},
      // Hexen: the bits of the games and classes a thing is in.
      {"hexen, everywhere, in coop", binaryThing(MapFormat::Hexen, 0x07E7), kCoopMage, in, true},
      {"hexen, everywhere, in dm", binaryThing(MapFormat::Hexen, 0x07E7), kDmCleric, in, true},
      {"hexen, single play alone, in coop", binaryThing(MapFormat::Hexen, 0x01E7), kCoop, out, false},
      {"hexen, single play alone, in dm", binaryThing(MapFormat::Hexen, 0x01E7), kDm, out, false},
      {"hexen, single play alone, by a fighter", binaryThing(MapFormat::Hexen, 0x01E7), kFighter, in, true},
      {"hexen, the fighter's, by the fighter", binaryThing(MapFormat::Hexen, 0x0727), kFighter, in, true},
      {"hexen, the fighter's, by the cleric", binaryThing(MapFormat::Hexen, 0x0727), kCleric, out, false},
      {"hexen, the fighter's, in coop by the mage", binaryThing(MapFormat::Hexen, 0x0727), kCoopMage, out, false},
      {"hexen, the fighter's, in single play", binaryThing(MapFormat::Hexen, 0x0727), kSingle, in, true},
      {"hexen, multiplayer, by a class alone", binaryThing(MapFormat::Hexen, 0x06E7), kFighter, multi, false},
      {"hexen, multiplayer, in coop by a class", binaryThing(MapFormat::Hexen, 0x06E7), kCoopMage, in, true},
      {"hexen, multiplayer of no class", binaryThing(MapFormat::Hexen, 0x0607), kFighter, out, false},
      {"hexen, a friend", binaryThing(MapFormat::Hexen, 0x27E7), kCoop, friendly, false},
      // UDMF: the keys; anything but true is not true, and no error.
      {"udmf, every key", udmfThing("single = true; coop = true; dm = true; class1 = true; class2 = TRUE; class3 = true;"),
       kDmCleric, in, true},
      {"udmf, single alone, in coop", udmfThing("single = true;"), kCoop, out, false},
      {"udmf, single alone, by a fighter", udmfThing("single = true;"), kFighter, out, false},
      {"udmf, single alone, in single play", udmfThing("single = true;"), kSingle, in, true},
      {"udmf, coop and the cleric, in single play", udmfThing("coop = true; class2 = true;"), kSingle, multi, false},
      {"udmf, coop and the cleric, in coop", udmfThing("coop = true; class2 = true;"), kCoop, in, true},
      {"udmf, coop and the cleric, in coop by the mage", udmfThing("coop = true; class2 = true;"), kCoopMage, out,
       false},
      {"udmf, coop = 1", udmfThing("single = true; coop = 1; dm = \"true\";"), kCoop, out, false},
      {"udmf, dm as a string", udmfThing("single = true; dm = \"true\";"), kDm, out, false},
      {"udmf, the last value holds", udmfThing("dm = true; dm = false; single = true;"), kDm, out, false},
  };
  for (const Case& c : cases) {
    const auto [mark, counted] = judged(c.thing, c.game);
    EXPECT_EQ(mark, c.mark) << c.what;
    EXPECT_EQ(counted, c.counted) << c.what;
  }
}

// A friend is listed with its mark and counted in no game: the friend bit of
// each format, and the Doom format's guard bit that makes it garbage.
TEST(Games, FriendsInEachFormat) {
  using veskar::MapFormat;
  struct Case {
    const char* what;
    veskar::MapThing thing;
    // Taken from the decoded thing, so it holds whatever the mark says: a multiplayer-only friend
    // is a friend here although single play marks it Multi. The guard bit clears it, which is why
    // 0x0187 in the Doom format expects false.
    bool isFriend;
    std::string mark;
  } cases[] = {
      {"doom 0x0080", binaryThing(MapFormat::Doom, 0x0087), true, "  Friend"},
      {"doom 0x0080 with the guard bit", binaryThing(MapFormat::Doom, 0x0187), false, ""},
      {"doom 0x0080, multiplayer-only", binaryThing(MapFormat::Doom, 0x0097), true, "  Multi"},
      {"doom without 0x0080", binaryThing(MapFormat::Doom, 0x0107), false, ""},
      {"hexen 0x2000", binaryThing(MapFormat::Hexen, 0x27E7), true, "  Friend"},
      {"hexen 0x2000, the mage's alone", binaryThing(MapFormat::Hexen, 0x2187), true, "  Friend"},
      {"hexen 0x0080 is the mage's", binaryThing(MapFormat::Hexen, 0x0187), false, ""},
      {"udmf friend = true", udmfThing("single = true; friend = true;"), true, "  Friend"},
      {"udmf friend = false", udmfThing("single = true; friend = false;"), false, ""},
      {"udmf a multiplayer friend", udmfThing("friend = true;"), true, "  Multi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.thing.isFriend, c.isFriend) << c.what;
    for (const Game& game : {kSingle, kCoop, kDm}) {
      const auto [mark, counted] = judged(c.thing, game);
      // The expected marks are those of single play. In other games they can differ, since Multi
      // is not shown there, so just the count is checked for those.
      if (game.mode == GameMode::Single) {
        EXPECT_EQ(mark, c.mark) << c.what;
      }
      if (c.isFriend) {
        EXPECT_FALSE(counted) << c.what;
      }
    }
  }
}

TEST(Games, TheirNamesInTheHeadingsAndTheCsv) {
  // The heading of plain single play is empty, which keeps its files free of any game name,
  // whereas the CSV names it. In headings the parts are joined by commas inside one pair of
  // parentheses; in the CSV the class follows a hyphen and the drops a plus sign.
  EXPECT_EQ(kSingle.heading(), "");
  EXPECT_EQ(kCoop.heading(), " (cooperative)");
  EXPECT_EQ(kDm.heading(), " (deathmatch)");
  EXPECT_EQ(kFighter.heading(), " (fighter)");
  EXPECT_EQ(kCoopMage.heading(), " (cooperative, mage)");
  EXPECT_EQ(std::string(kSingle.csvName()), "single");
  EXPECT_EQ(std::string(kFighter.csvName()), "single-fighter");
  EXPECT_EQ(std::string(kCoopMage.csvName()), "coop-mage");
  EXPECT_EQ(std::string(kDmCleric.csvName()), "dm-cleric");
  // drops is a setting of its own beside mode and class, so it is added here to a default game and
  // to one that has both.
  Game drops, coopMageDrops = kCoopMage;
  drops.drops = coopMageDrops.drops = true;
  EXPECT_EQ(drops.heading(), " (with drops)");
  EXPECT_EQ(coopMageDrops.heading(), " (cooperative, mage, with drops)");
  EXPECT_EQ(std::string(drops.csvName()), "single+drops");
  EXPECT_EQ(std::string(coopMageDrops.csvName()), "coop-mage+drops");
}

class GameOptionsTest : public ProgramTest {};

TEST_P(GameOptionsTest, EachInAnyCaseAndOrderAtMostOneOfAKind) {
  // No definition file is written for this test, and the accepted runs still have to end with
  // status 0.
  writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("THINGS", thing(0, 0, 0, 3004, 7)).behaviorIf(hexen()).build());
  // The option each program refuses, or none; a class is refused by veskar.
  struct Case {
    // Options are read from left to right and the first one that does not fit is named. For /coop
    // /mage /dm that is /mage in veskar, which takes no class, and /dm in veskarhx, where it is a
    // second game mode.
    std::vector<std::string> options;
    // Null where both programs refuse the options. Such a case has to leave the loop before this
    // is made into a std::string, which must not be built from a null pointer.
    const char* heading;
    // The refused option as it was typed, since the message repeats it without changing its case;
    // null when the program accepts them all.
    const char* refusedByVeskar;
    const char* refusedByVeskarhx;
  } cases[] = {
      {{"/coop"}, " (cooperative)", nullptr, nullptr},
      {{"/Dm"}, " (deathmatch)", nullptr, nullptr},
      {{"/fighter"}, " (fighter)", "/fighter", nullptr},
      {{"/MAGE", "/coop"}, " (cooperative, mage)", "/MAGE", nullptr},
      {{"/dm", "/Cleric"}, " (deathmatch, cleric)", "/Cleric", nullptr},
      {{"/COOP", "/DM"}, nullptr, "/DM", "/DM"},
      {{"/dm", "/dm"}, nullptr, "/dm", "/dm"},
      {{"/mage", "/cleric"}, nullptr, "/mage", "/cleric"},
      {{"/COOPS"}, nullptr, "/COOPS", "/COOPS"},
      {{"coop"}, nullptr, "coop", "coop"},
      {{"/coop", "/mage", "/dm"}, nullptr, "/mage", "/dm"},
      {{"/L"}, nullptr, "/L", "/L"},
      {{"/drops"}, " (with drops)", nullptr, nullptr},
      {{"/Drops", "/COOP", "/CHECK"}, " (cooperative, with drops)", nullptr, nullptr},
      {{"/DROPS", "/drops"}, nullptr, "/drops", "/drops"},
      {{"/DROP"}, nullptr, "/DROP", "/DROP"},
  };
  for (const Case& c : cases) {
    for (const std::string& name : dir.fileNames()) {
      // Outputs of the previous case must go, or a refused run would seem to have written files.
      if (name != "level.wad") std::filesystem::remove(dir / name);
    }
    std::vector<std::string> arguments = {"level.wad", "map01"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    RunResult result = run(arguments);
    // A refusal comes before any output file is made and before the WAD is reported as opened: the
    // console holds the banner, the message and the usage, and the directory just the WAD.
    if (const char* refused = hexen() ? c.refusedByVeskarhx : c.refusedByVeskar) {
      EXPECT_EQ(result.console, kBannerLine + "Unknown game option " + refused + "\n\n" + kUsage) << c.options[0];
      EXPECT_EQ(result.status, 1) << c.options[0];
      EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"level.wad"}) << c.options[0];
      continue;
    }
    EXPECT_EQ(result.status, 0) << c.options[0] << result.console;
    // Both files name the game right after the level, and the line has to end there. With the line
    // end in the search, extra text after the heading would be noticed.
    EXPECT_NE(readFile(dir / "thingdat.txt").find("Level: MAP01" + std::string(c.heading) + "\r\n"),
              std::string::npos)
        << c.options[0];
    const std::string report = readFile(dir / "MAP01.txt");
    EXPECT_NE(report.find("Level: MAP01" + std::string(c.heading) + "\r\n"), std::string::npos) << c.options[0];
    EXPECT_NE(report.find("MAP01" + std::string(c.heading) + " Totals by Difficulty:"), std::string::npos);
    // The console, the summary line and the file names are as before.
    EXPECT_NE(readFile(dir / "MAP01.sum").find("| \r\nMAP01 1+2 "), std::string::npos) << c.options[0];
    EXPECT_EQ(result.console.find("cooperative"), std::string::npos) << c.options[0];
    EXPECT_EQ(result.console.find("drops"), std::string::npos) << c.options[0];
  }
}

TEST_P(GameOptionsTest, AllLevelsInAGameNameItInTheCsvAndThePage) {
  // A monster in every game, and a stimpack in multiplayer games alone.
  const std::string things = hexen() ? hexenThing(0, 0, 0, 3004, 0x07E7) + hexenThing(1, 1, 0, 2011, 0x06E7)
                                     : doomThing(0, 0, 0, 3004, 7) + doomThing(1, 1, 0, 2011, 0x17);
  writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("THINGS", things).behaviorIf(hexen()).build());
  writeFile(dir / "veskar3x.dat", "Zombieman\n3004 0 0 0 20\nStimpack\n2011 10 0 0 0\n!\n");
  RunResult result = run({"level.wad", "/a", "/COOP"});
  EXPECT_EQ(result.status, 0) << result.console;
  const std::string csv = readFile(dir / "all-levels.csv");
  // Two things are counted, with 10 health from the stimpack and 20 points from the zombieman, so
  // health to points is 10 / 20 = 0.50. In single play the stimpack would be missing and the row
  // would show one thing and no health.
  EXPECT_NE(csv.find("MAP01," + std::string(hexen() ? "hexen" : "doom") + ",1+2,2,10,0,0,20,0.50,0.00,0.00,1,coop,\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(readFile(dir / "all-levels.html").find("<h1>Balance of level.wad (cooperative): 1 level</h1>"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, GameOptionsTest, ::testing::ValuesIn(kPrograms), programName);

// The CSV's rows, split into fields (no field of these runs is quoted).
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    // The files end their lines with CR LF and getline takes off the LF alone, so the CR would
    // otherwise stay in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Starting with one empty field and adding another at each comma keeps empty fields, the one
    // after a trailing comma included, so column numbers stay right.
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == ',') fields.emplace_back();
      else fields.back() += c;
    }
    rows.push_back(fields);
  }
  return rows;
}

TEST(GamesOnRealData, FreedmsLevelsInDeathmatchGiveTheirSums) {
  const std::filesystem::path freedm = "/usr/share/games/doom/freedm.wad";
  // The level data comes from an installed package, so without it the test is skipped and does not
  // fail.
  if (!std::filesystem::exists(freedm)) GTEST_SKIP() << "the freedm package is not installed";
  TempDir dir;
  RunResult result = runProgram(veskarPath(), {freedm.string(), "/A", "/DM"}, dir.path());
  EXPECT_EQ(result.status, 0);
  const auto rows = csvRows(readFile(dir / "all-levels.csv"));
  // One heading row, then three rows for each of 32 levels, one per skill group: 97 in all. A
  // wrong count stops the test here, before the rows are used by number.
  ASSERT_EQ(rows.size(), 1 + 3 * 32u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][12], "dm");
    EXPECT_EQ(rows[i][7], "0") << rows[i][0];  // no monster
    // Columns 4 to 7 are health, armor, ammo and points, and 12 is the game. Every row must have
    // ammo, which shows that things were counted although no points were.
    EXPECT_GT(std::stoll(rows[i][6]), 0) << rows[i][0] << " has no ammo";
  }
  // MAP01 gives 135 health, 110 armor and 15,060 ammo damage on every skill.
  EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 4, rows[1].begin() + 8),
            (std::vector<std::string>{"135", "110", "15060", "0"}));
  // MAP01 as the page shows it: sums, not a sentence that there is nothing.
  const std::string page = readFile(dir / "all-levels.html");
  // With no points there is no ratio to show, and the page has to fall back on the plain sums.
  EXPECT_NE(page.find("<h2>Ammo</h2>"), std::string::npos);
  EXPECT_NE(page.find("ammo damage on the level (a sum: no level has points)"), std::string::npos);
}

// The sample's Hexen level by each class, in single play and in each game:
// every group's things are those its records' flags put in the game.
TEST(GamesOnRealData, TheSamplesHexenLevelByEachClassAddsUpAsItsFlagsSay) {
  const std::string sample = readFile(sourceDir() / "data" / "sample" / "sample.wad");
  std::string things;
  const std::vector<Lump> lumps = readLumps(sample);
  // A level's THINGS lump stands right after its marker, so the marker's successor is taken.
  // Stopping one short of the end keeps i + 1 inside the list.
  for (std::size_t i = 0; i + 1 < lumps.size(); ++i) {
    if (lumps[i].name == "MAP02") things = lumps[i + 1].data;
  }
  // Hexen-format records are 20 bytes long; any other remainder would make the loop below read
  // flags from the wrong place.
  ASSERT_EQ(things.size() % 20, 0u);
  struct Run {
    std::vector<std::string> options;
    // Tested against the raw flags here, apart from the program's own decoding, so that the two
    // ways of counting check each other.
    uint16_t modeBit;   // the raw bit of the game
    uint16_t classBit;  // and of the class; 0: every class
    const char* csv;
  } runs[] = {{{"/FIGHTER"}, 0x0100, 0x0020, "single-fighter"}, {{"/CLERIC"}, 0x0100, 0x0040, "single-cleric"},
              {{"/MAGE"}, 0x0100, 0x0080, "single-mage"},       {{"/COOP", "/MAGE"}, 0x0200, 0x0080, "coop-mage"},
              {{"/DM", "/FIGHTER"}, 0x0400, 0x0020, "dm-fighter"}, {{"/COOP"}, 0x0200, 0, "coop"}};
  for (const Run& r : runs) {
    uint64_t expected[3] = {};
    for (std::size_t at = 0; at < things.size(); at += 20) {
      // The flags are bytes 12 and 13 of a record, low byte first. Without the casts to unsigned
      // char a byte such as 0xE7 could be sign-extended and set all the higher bits.
      const auto raw = static_cast<uint16_t>(static_cast<unsigned char>(things[at + 12]) |
                                             (static_cast<unsigned char>(things[at + 13]) << 8));
      // Left out are things not in the game, things not for the class when one is chosen, and
      // friends, which no game counts.
      if (!(raw & r.modeBit) || (r.classBit && !(raw & r.classBit)) || (raw & 0x2000)) continue;
      // Bits 0, 1 and 2 are the groups 1+2, 3 and 4 in the order of the CSV's rows. A thing with
      // 0x0006 in its low bits adds one to the second and third groups and nothing to the first.
      for (int g = 0; g < 3; ++g) expected[g] += (raw >> g) & 1;
    }
    TempDir dir;
    writeFile(dir / "sample.wad", sample);
    std::vector<std::string> arguments = {"sample.wad", "/A"};
    arguments.insert(arguments.end(), r.options.begin(), r.options.end());
    runProgram(veskarhxPath(), arguments, dir.path());
    const auto rows = csvRows(readFile(dir / "all-levels.csv"));
    int seen = 0;
    for (const auto& row : rows) {
      if (row[0] != "MAP02") continue;
      // The rows of a level are matched to the groups by their order, not by the name in their
      // third column.
      const int group = seen++;
      EXPECT_EQ(row[12], r.csv);
      EXPECT_EQ(std::stoull(row[3]), expected[group]) << r.csv << " group " << group;
    }
    // Without this the loop would pass unnoticed if the CSV had no row for MAP02.
    EXPECT_EQ(seen, 3) << r.csv;
  }
}

// A Doom-format THINGS lump written in the Hexen map format, as a Doom mod
// in that format places the same things: the same games, the same friends,
// the class bits at random (a Doom game has one class, and they count for
// nothing), a special and its arguments that count for nothing either.
std::string asHexenThings(const std::string& doom, uint32_t& seed) {
  std::string hexen;
  // Steps through whole 10-byte records; a piece left at the end is dropped.
  for (std::size_t at = 0; at + 10 <= doom.size(); at += 10) {
    // Reads a signed 16-bit number, low byte first. The fields are x, y, angle, type and flags at
    // offsets 0, 2, 4, 6 and 8.
    auto field = [&](std::size_t offset) {
      return static_cast<int16_t>(static_cast<unsigned char>(doom[at + offset]) |
                                  (static_cast<unsigned char>(doom[at + offset + 1]) << 8));
    };
    const auto raw = static_cast<uint16_t>(field(8));
    const bool guarded = raw & 0x0100;
    // The low four bits are carried over as they are. The game bits must be turned round, since
    // Doom's say where a thing is not and Hexen's where it is: 0x0017 becomes 0x0607, out of
    // single play and in the other two.
    uint16_t flags = raw & 0x000F;
    if (!(raw & 0x0010)) flags |= 0x0100;                  // single play
    if (guarded || !(raw & 0x0040)) flags |= 0x0200;       // cooperative
    if (guarded || !(raw & 0x0020)) flags |= 0x0400;       // deathmatch
    if (!guarded && (raw & 0x0080)) flags |= 0x2000;       // a friend
    // A fixed generator started from the caller's seed gives the same bits on every run and
    // platform, as unsigned overflow wraps. The seed is a reference, so the sequence goes on from
    // level to level and does not repeat in each.
    seed = seed * 1103515245u + 12345u;
    flags |= static_cast<uint16_t>((seed >> 16) & 0x00E0);  // the classes
    std::string record = hexenThing(field(0), field(2), field(4), field(6), flags);
    // Byte 14 comes right after the flags, so it is set in the finished record without moving any
    // field.
    record[14] = static_cast<char>(seed >> 8);              // a special
    hexen += record;
  }
  return hexen;
}

// Freedoom's levels written in the Hexen map format give veskar the reports
// and summaries of the Doom-format levels, in single play and each game.
TEST(GamesOnRealData, FreedoomsLevelsInTheHexenFormatCountAsInTheDoomFormat) {
  const std::filesystem::path freedoom = "/usr/share/games/doom/freedoom2.wad";
  if (!std::filesystem::exists(freedoom)) GTEST_SKIP() << "the freedoom package is not installed";
  const std::string doom = readFile(freedoom);
  WadBuilder hexen;
  uint32_t seed = 1;
  const std::vector<Lump> lumps = readLumps(doom);
  for (std::size_t i = 0; i < lumps.size(); ++i) {
    // A THINGS lump at the very start of the WAD could have no level marker before it, so it is
    // not converted.
    const bool things = lumps[i].name == "THINGS" && i > 0;
    hexen.lump(lumps[i].name, things ? asHexenThings(lumps[i].data, seed) : lumps[i].data);
    // BEHAVIOR is what tells the program that the level is in the Hexen format. The length is
    // given because the NUL bytes would otherwise end the string after ACS.
    if (things) hexen.lump("BEHAVIOR", std::string("ACS\0\0\0\0\0", 8));
  }
  for (const std::vector<std::string>& game : {std::vector<std::string>{}, {"/COOP"}, {"/DM"}}) {
    TempDir asDoom, asHexen;
    writeFile(asDoom / "f.wad", doom);
    writeFile(asHexen / "f.wad", hexen.build());
    std::vector<std::string> arguments = {"f.wad", "/A"};
    arguments.insert(arguments.end(), game.begin(), game.end());
    const RunResult a = runProgram(veskarPath(), arguments, asDoom.path(), {}, false, 300);
    const RunResult b = runProgram(veskarPath(), arguments, asHexen.path(), {}, false, 300);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.console, a.console);
    EXPECT_EQ(b.status, a.status);
    int compared = 0;
    for (const std::string& file : asDoom.fileNames()) {
      // The reports and summaries must match byte for byte. The listing thingdat.txt is not
      // compared, and the CSV is handled below because its format column has to differ.
      if (file.ends_with(".sum") || (file.ends_with(".txt") && file != "thingdat.txt")) {
        EXPECT_EQ(readFile(asHexen / file), readFile(asDoom / file)) << file;
        ++compared;
      }
    }
    // A report and a summary for each of 32 levels and one file more, 65 in all. The count keeps
    // the loop from passing with files absent.
    EXPECT_EQ(compared, 2 * 32 + 1);
    // The CSV says which format each level is in; every other column is the same.
    const auto doomRows = csvRows(readFile(asDoom / "all-levels.csv"));
    auto hexenRows = csvRows(readFile(asHexen / "all-levels.csv"));
    ASSERT_EQ(hexenRows.size(), doomRows.size());
    for (std::size_t row = 1; row < hexenRows.size(); ++row) {
      // The format is checked first and then set to the other run's value, so that whole rows can
      // be compared in one step.
      EXPECT_EQ(hexenRows[row][1], "hexen");
      hexenRows[row][1] = "doom";
    }
    EXPECT_EQ(hexenRows, doomRows);
  }
}

// The word when a level looks like the other game's: at least 10 of the
// things the game counts of unknown types, at least half of them all, and
// at least half of those known to the other program; said before the
// level's files, and nothing else changes.
TEST(Games, AWordWhenTheGameLooksWrong) {
  // Gives each kind of thing flags for both formats and writes the ones the record type needs.
  // 0x0107 has the three skills and single play but no class, which is enough because these runs
  // choose none. Type 31000 stands for a type that neither program knows.
  auto things = [](int hexenTypes, int doomTypes, int neither, int friends, bool hexenRecords) {
    std::string records;
    auto add = [&](int16_t type, uint16_t doomFlags, uint16_t hexenFlags) {
      records += hexenRecords ? hexenThing(0, 0, 0, type, hexenFlags) : doomThing(0, 0, 0, type, doomFlags);
    };
    for (int i = 0; i < hexenTypes; ++i) add(10030, 7, 0x0107);  // an ettin
    for (int i = 0; i < doomTypes; ++i) add(3004, 7, 0x0107);    // a zombieman
    for (int i = 0; i < neither; ++i) add(31000, 7, 0x0107);
    // The same type as the ettins but with the friend bit, 0x0080 or 0x2000, so these twenty would
    // bring on the word if friends were counted.
    for (int i = 0; i < friends; ++i) add(10030, 0x87, 0x2107);
    return records;
  };
  struct Case {
    const char* what;
    bool hexenProgram;
    std::string things;
    bool hexenRecords;
    // The rows sit on both sides of each limit. Ten unknown of 20 is exactly half and gives the
    // word, ten of 21 is less and gives none. In the row with 5 and 6, all 11 things are unknown
    // but just 5 are known to the other program, less than half of them.
    std::string word;  // empty: none
  } cases[] = {
      {"veskar, Hexen's things in the Hexen map format", false, things(12, 2, 0, 0, true), true,
       "12 of the 14 things of MAP01 are of unknown types: a level of Hexen's game is counted by VESKARHX\n"},
      {"veskar, the same in the Doom map format: never", false, things(12, 2, 0, 0, false), false, ""},
      {"fewer than 10 unknown", false, things(9, 0, 0, 0, true), true, ""},
      {"unknown, but fewer than half", false, things(10, 11, 0, 0, true), true, ""},
      {"half of them, the least that says it", false, things(10, 10, 0, 0, true), true,
       "10 of the 20 things of MAP01 are of unknown types: a level of Hexen's game is counted by VESKARHX\n"},
      {"unknown to the other program too", false, things(5, 0, 6, 0, true), true, ""},
      {"friends are not counted", false, things(2, 0, 0, 20, true), true, ""},
      {"veskarhx, Doom's things", true, things(0, 12, 0, 0, true), true,
       "12 of the 12 things of MAP01 are of unknown types: a level of Doom's game is counted by VESKAR\n"},
  };
  for (const Case& c : cases) {
    WadBuilder wad;
    wad.lump("MAP01").lump("THINGS", c.things);
    // The third lump makes the level Hexen-format. Without it veskar says nothing even about 12
    // unknown things of 14, as the second row expects.
    if (c.hexenRecords) wad.lump("BEHAVIOR", "ACS");
    TempDir dir;
    writeFile(dir / "m.wad", wad.build());
    const RunResult result = runProgram(c.hexenProgram ? veskarhxPath() : veskarPath(), {"m.wad", "map01"}, dir.path());
    EXPECT_EQ(result.status, 0) << c.what;
    const std::string writing = "Writing data to MAP01.txt\n";
    ASSERT_NE(result.console.find(writing), std::string::npos) << c.what;
    const std::size_t at = result.console.find(writing);
    // The word has to stand directly before the line about the report. For an empty word this
    // compares two empty strings and proves nothing, so the check below searches the whole
    // console.
    EXPECT_EQ(result.console.substr(at - c.word.size(), c.word.size()), c.word) << c.what;
    if (c.word.empty()) {
      EXPECT_EQ(result.console.find("unknown types"), std::string::npos) << c.what;
    }
  }
}

}  // namespace

// What monsters drop (/DROPS): Freedoom's droppers against the plain run's
// own counts, a DEHACKED patch's dropped item, and Hexen's monsters, which
// drop nothing. A mod's DropItem lists are in ActorsTest's table.
#include <map>
#include <sstream>

#include "support/Programs.h"

using namespace veskartest;

namespace {

// The CSV's rows, split into fields (no field of these runs is quoted but
// the title's, which is last).
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',') && fields.size() < 13;) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

// A report's counts of a type on the three groups, or none.
std::vector<long> countsOf(const std::string& report, int type) {
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> all;
    for (std::string w; words >> w;) all.push_back(w);
    if (all.size() < 9 || all.back() != std::to_string(type) || all[0].find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    return {std::stol(all[0]), std::stol(all[1]), std::stol(all[2])};
  }
  return {0, 0, 0};
}

// Freedoom: Phase 2's zombiemen and SS drop a clip (5 bullets: 50 with the
// shipped table), shotgun guys a shotgun (4 shells: 280), chaingunners a
// chaingun (10 bullets: 100), every time: each level's ammo with /DROPS is
// the plain run's and that, and nothing else changes.
TEST(Drops, FreedoomsDroppersAgainstThePlainRunsCounts) {
  const std::filesystem::path freedoom = "/usr/share/games/doom/freedoom2.wad";
  if (!std::filesystem::exists(freedoom)) GTEST_SKIP() << "the freedoom package is not installed";
  const std::map<int, long> dropped = {{3004, 50}, {84, 50}, {9, 280}, {65, 100}};
  for (const std::vector<std::string>& game : {std::vector<std::string>{}, {"/COOP"}}) {
    TempDir plain, drops;
    std::vector<std::string> arguments = {freedoom.string(), "/A"};
    arguments.insert(arguments.end(), game.begin(), game.end());
    ASSERT_EQ(runProgram(veskarPath(), arguments, plain.path(), {}, false, 300).status, 0);
    arguments.push_back("/DROPS");
    const RunResult run = runProgram(veskarPath(), arguments, drops.path(), {}, false, 300);
    ASSERT_EQ(run.status, 0);
    const auto without = csvRows(readFile(plain / "all-levels.csv"));
    const auto with = csvRows(readFile(drops / "all-levels.csv"));
    ASSERT_EQ(with.size(), 1 + 3 * 32u);
    long total = 0;
    for (std::size_t row = 1; row < with.size(); ++row) {
      const std::string& level = without[row][0];
      const std::size_t group = (row - 1) % 3;
      long expected = std::stol(without[row][6]);
      const std::string report = readFile(plain / (level + ".txt"));
      for (const auto& [type, ammo] : dropped) expected += countsOf(report, type)[group] * ammo;
      EXPECT_EQ(std::stol(with[row][6]), expected) << level << " group " << group;
      total += expected - std::stol(without[row][6]);
      for (std::size_t column : {3u, 4u, 5u, 7u, 11u}) EXPECT_EQ(with[row][column], without[row][column]) << level;
      EXPECT_EQ(with[row][12], game.empty() ? "single+drops" : "coop+drops");
    }
    EXPECT_GT(total, 10000);
    // MAP01 on skills 1 and 2: 480 of 2,980, as a statistics tool counts it.
    if (game.empty()) {
      EXPECT_EQ(with[1][6], "2980");
    }
  }
}

// A patch's "Dropped item" takes the place of the monster's drop: the
// zombieman (Thing 2) drops a medikit (Thing 55), the shotgun guy (Thing 3)
// nothing; without /DROPS the patch changes nothing.
TEST(Drops, APatchsDroppedItem) {
  TempDir dir;
  const std::string patch = "Patch File for DeHackEd v3.0\n\nThing 2 (Zombieman)\nDropped item = 55\n\n"
                            "Thing 3 (Shotgun Guy)\nDropped item = 0\n";
  writeFile(dir / "m.wad", WadBuilder()
                               .lump("MAP01")
                               .lump("THINGS", doomThing(0, 0, 0, 3004, 7) + doomThing(1, 1, 0, 9, 7) +
                                                   doomThing(2, 2, 0, 84, 7))
                               .lump("DEHACKED", patch)
                               .build());
  const RunResult plain = runProgram(veskarPath(), {"m.wad", "map01"}, dir.path());
  EXPECT_EQ(plain.console.find("DEHACKED"), std::string::npos) << plain.console;
  const std::string unchanged = readFile(dir / "MAP01.txt");
  const RunResult drops = runProgram(veskarPath(), {"m.wad", "map01", "/DROPS"}, dir.path());
  EXPECT_EQ(drops.console, plain.console);
  const std::string report = readFile(dir / "MAP01.txt");
  EXPECT_NE(report.find("Zombieman (Former Human)         25    0    0 3004"), std::string::npos) << report;
  EXPECT_NE(report.find("Shotgun Guy (Former Sergeant)     0    0    0    9"), std::string::npos) << report;
  EXPECT_NE(report.find("Wolfenstein SS                    0    0   50   84"), std::string::npos) << report;
  EXPECT_NE(unchanged.find("Zombieman (Former Human)          0    0    0 3004"), std::string::npos) << unchanged;
}

// No monster of Hexen drops anything: veskarhx's files with /DROPS are the
// plain run's, but for the game the headings name.
TEST(Drops, HexensMonstersDropNothing) {
  const std::string sample = readFile(sourceDir() / "data" / "sample" / "sample.wad");
  TempDir plain, drops;
  writeFile(plain / "s.wad", sample);
  writeFile(drops / "s.wad", sample);
  ASSERT_EQ(runProgram(veskarhxPath(), {"s.wad", "map02"}, plain.path()).status, 0);
  ASSERT_EQ(runProgram(veskarhxPath(), {"s.wad", "map02", "/drops"}, drops.path()).status, 0);
  for (const char* file : {"MAP02.txt", "thingdat.txt", "MAP02.sum"}) {
    std::string with = readFile(drops / file);
    for (std::size_t at; (at = with.find(" (with drops)")) != std::string::npos;) with.erase(at, 13);
    EXPECT_EQ(with, readFile(plain / file)) << file;
  }
}

}  // namespace

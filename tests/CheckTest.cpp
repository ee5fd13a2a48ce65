// The balance check: the default limit and a limits file of every form, its
// refusals before any level, the statuses, and Freedoom's starved levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "check/Limits.h"
#include "support/Programs.h"
#include "support/ZipBuilder.h"

using namespace veskartest;

namespace {

class CheckTest : public ProgramTest {
 protected:
  void SetUp() override {
    // Zombiemen of 20 points and clips of 100 damage: MAP01 starved on skills
    // 3 and 4, MAP02 balanced, MAP03 of no monster (no ratio at all).
    writeFile(dir / "veskar3x.dat", "Zombieman\n3004 0 0 0 20\nClip\n2007 0 0 100 0\nStimpack\n2011 10 0 0 0\n!\n");
    writeFile(dir / "m.wad", WadBuilder()
                                 .lump("MAP01")
                                 .lump("THINGS", thing(0, 0, 0, 3004, 7) + thing(1, 1, 0, 3004, 6) + thing(2, 2, 0, 2007, 1) +
                                                     thing(3, 3, 0, 2011, 7))
                                 .behaviorIf(hexen())
                                 .lump("MAP02")
                                 .lump("THINGS", thing(0, 0, 0, 3004, 7) + thing(1, 1, 0, 2007, 7))
                                 .behaviorIf(hexen())
                                 .lump("MAP03")
                                 .lump("THINGS", thing(0, 0, 0, 2011, 7))
                                 .behaviorIf(hexen())
                                 .build());
  }
  // The console from the check's first line on.
  static std::string checkLines(const std::string& console) {
    const std::size_t at = console.find("Check");
    return at == std::string::npos ? "" : console.substr(at);
  }
};

TEST_P(CheckTest, LimitsAndWhatTheyFind) {
  // MAP01: skills 1+2 a zombieman (20 points), a clip (100) and a stimpack,
  // skills 3 and 4 two zombiemen and the stimpack; MAP02 a zombieman and a
  // clip on every skill; MAP03 a stimpack alone.
  struct Run {
    const char* what;
    std::string limits;  // empty: /CHECK alone
    std::vector<std::string> arguments;
    std::string check;
    int status;
    const char* hexenCheck = nullptr;  // veskarhx's, when it differs
  } runs[] = {
      {"the default limit, all levels", "", {"/A"},
       "Check failed: MAP01 group 3: ammo_per_point 0.00, wanted >= 1.00\n"
       "Check failed: MAP01 group 4: ammo_per_point 0.00, wanted >= 1.00\n"
       "Check: 2 of 3 levels within limits\n",
       3},
      {"the default limit, a balanced level", "", {"map02"}, "Check: 1 of 1 levels within limits\n", 0},
      {"the default limit with /COOP", "", {"map01", "/coop"},
       "Check failed: MAP01 group 3: ammo_per_point 0.00, wanted >= 1.00\n"
       "Check failed: MAP01 group 4: ammo_per_point 0.00, wanted >= 1.00\n"
       "Check: 0 of 1 levels within limits\n",
       3,
       // Hexen's things are in cooperative play by a bit of their own, which
       // these lack: no monster, no ratio.
       "Check: 1 of 1 levels within limits\n"},
      {"a level, a group, each column and operator, a comment",
       "# the mod's budget\n\nmap01 1+2 ammo_per_point > 5   # a comment\nMAP02 things < 2\n"
       "* 3 points <= 19.99\n4 health >= 10\narmor > -1\nmonsters <= 0\n1+2 ammo >= 100.5\n"
       "MAP02 health_per_point < 0.01\n\tarmor_per_point\t>=\t+1\n",
       {"/A"},
       "Check failed: MAP01 group 1+2: ammo_per_point 5.00, wanted > 5\n"
       "Check failed: MAP01 group 1+2: monsters 1, wanted <= 0\n"
       "Check failed: MAP01 group 1+2: ammo 100, wanted >= 100.5\n"
       "Check failed: MAP01 group 1+2: armor_per_point 0.00, wanted >= +1\n"
       "Check failed: MAP01 group 3: points 40, wanted <= 19.99\n"
       "Check failed: MAP01 group 3: monsters 2, wanted <= 0\n"
       "Check failed: MAP01 group 3: armor_per_point 0.00, wanted >= +1\n"
       "Check failed: MAP01 group 4: monsters 2, wanted <= 0\n"
       "Check failed: MAP01 group 4: armor_per_point 0.00, wanted >= +1\n"
       "Check failed: MAP02 group 1+2: things 2, wanted < 2\n"
       "Check failed: MAP02 group 1+2: monsters 1, wanted <= 0\n"
       "Check failed: MAP02 group 1+2: ammo 100, wanted >= 100.5\n"
       "Check failed: MAP02 group 1+2: armor_per_point 0.00, wanted >= +1\n"
       "Check failed: MAP02 group 3: things 2, wanted < 2\n"
       "Check failed: MAP02 group 3: points 20, wanted <= 19.99\n"
       "Check failed: MAP02 group 3: monsters 1, wanted <= 0\n"
       "Check failed: MAP02 group 3: armor_per_point 0.00, wanted >= +1\n"
       "Check failed: MAP02 group 4: things 2, wanted < 2\n"
       "Check failed: MAP02 group 4: health 0, wanted >= 10\n"
       "Check failed: MAP02 group 4: monsters 1, wanted <= 0\n"
       "Check failed: MAP02 group 4: armor_per_point 0.00, wanted >= +1\n"
       "Check failed: MAP03 group 1+2: ammo 0, wanted >= 100.5\n"
       "Check: 0 of 3 levels within limits\n",
       3},
      // A ratio of a group with no points holds any limit: MAP03 has none.
      {"a ratio of no points", "MAP03 ammo_per_point >= 1000\n", {"/A"}, "Check: 3 of 3 levels within limits\n", 0},
      // A limit of a level the input lacks (a typo) does not hold in an
      // all-levels run; a one-level run applies no limit of another level.
      {"a level the input lacks", "MAP4 points <= 5\nmap02 things >= 1\nMAP9 1+2 ammo >= 1\n", {"/A"},
       "Check failed: line 1 of limits.txt: no level MAP4 in m.wad\n"
       "Check failed: line 3 of limits.txt: no level MAP9 in m.wad\n"
       "Check: 3 of 3 levels within limits\n",
       3},
      {"a level the one-level run does not analyse", "MAP4 points <= 5\n", {"map02"},
       "Check: 1 of 1 levels within limits\n", 0},
      {"a byte order mark", "\xEF\xBB\xBF" "ammo >= 0\n", {"map02"}, "Check: 1 of 1 levels within limits\n", 0},
  };
  for (const Run& r : runs) {
    std::vector<std::string> arguments = {"m.wad"};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    if (r.limits.empty()) {
      arguments.push_back("/CHECK");
    } else {
      writeFile(dir / "limits.txt", r.limits);
      arguments.push_back("/check=limits.txt");
    }
    const RunResult result = run(arguments);
    const bool other = hexen() && r.hexenCheck;
    EXPECT_EQ(checkLines(result.console), other ? r.hexenCheck : r.check) << r.what;
    EXPECT_EQ(result.status, other ? 0 : r.status) << r.what;
  }
}

// The files of a checked run are those of the same run without the check.
TEST_P(CheckTest, TheFilesStayAsTheyAre) {
  TempDir plain;
  std::filesystem::copy_file(dir / "m.wad", plain / "m.wad");
  std::filesystem::copy_file(dir / "veskar3x.dat", plain / "veskar3x.dat");
  const RunResult checked = run({"m.wad", "/A", "/CHECK"});
  const RunResult unchecked = runProgram(GetParam().path(), {"m.wad", "/A"}, plain.path());
  EXPECT_EQ(checked.console.substr(0, checked.console.find("Check")), unchecked.console);
  EXPECT_EQ(unchecked.status, 0);
  ASSERT_EQ(dir.fileNames(), plain.fileNames());
  for (const std::string& file : dir.fileNames()) EXPECT_EQ(readFile(dir / file), readFile(plain / file)) << file;
}

// Every wrong line, and a file that cannot be read, is refused right after
// "Opened file", before any level, and touches no file.
TEST_P(CheckTest, LimitsFilesThatAreRefused) {
  struct Case {
    std::string limits;
    std::string message;
  } cases[] = {
      {"ammo_per_point >=\n", "line 1: expected [LEVEL] [GROUP] COLUMN OPERATOR NUMBER"},
      {"# ok\nMAP01 1+2 ammo >= 1 2\n", "line 2: expected [LEVEL] [GROUP] COLUMN OPERATOR NUMBER"},
      {"MAP01 5 ammo >= 1\n", "line 1: no group 5 (1+2, 3 or 4)"},
      {"\n\nammo_per_points >= 1\n", "line 3: no column ammo_per_points"},
      {"ammo => 1\n", "line 1: no operator => (>=, <=, > or <)"},
      {"ammo == 1\r\n", "line 1: no operator == (>=, <=, > or <)"},
      {"ammo >= 1.234\n", "line 1: no number of at most two decimals: 1.234"},
      {"ammo >= .5\n", "line 1: no number of at most two decimals: .5"},
      {"ammo >= 1.\n", "line 1: no number of at most two decimals: 1."},
      {"ammo >= 1e3\n", "line 1: no number of at most two decimals: 1e3"},
      {"ammo >= 12345678901234567890\n", "line 1: a number of more than 15 digits"},
      {"ammo >= -1234567890123456.5\n", "line 1: a number of more than 15 digits"},
      {"# fine\nammo >= 1 # a\x01" "b\n", "line 2: a NUL byte"},  // \x01 written as NUL
  };
  for (Case& c : cases) {
    std::replace(c.limits.begin(), c.limits.end(), '\x01', '\0');
    writeFile(dir / "limits.txt", c.limits);
    const RunResult result = run({"m.wad", "/A", "/CHECK=limits.txt"});
    EXPECT_EQ(result.console, kBannerLine + "Opened file: m.wad\n\nLimits file limits.txt " + c.message + "\n\n")
        << c.limits;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"limits.txt", "m.wad", "veskar3x.dat"})) << c.limits;
  }
  std::filesystem::create_directory(dir / "folder");
  for (const char* path : {"missing.txt", "folder"}) {
    const RunResult result = run({"m.wad", "map01", std::string("/CHECK=") + path});
    EXPECT_EQ(result.console,
              kBannerLine + "Opened file: m.wad\n\nLimits file " + path + " line 0: it cannot be read\n\n");
    EXPECT_EQ(result.status, 1);
  }
}

TEST_P(CheckTest, TheOptionItself) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"m.wad", "map01", "/CHECK", "/check"}, {"m.wad", "/A", "/CHECK="},
        {"m.wad", "/L", "/CHECK"}}) {
    const RunResult result = run(arguments);
    EXPECT_EQ(result.status, 1) << arguments.back();
    EXPECT_EQ(result.console.find("Opened file"), std::string::npos);
  }
  EXPECT_NE(run({"m.wad", "map01", "/CHECK", "/check"}).console.find("Unknown game option /check\n"),
            std::string::npos);
  // Among the game options, in any order; and on a PK3.
  RunResult coop = run({"m.wad", "/CHECK", "map02"});
  EXPECT_EQ(coop.status, 1);  // the level argument comes first: "/CHECK" is a level here
  RunResult any = run({"m.wad", "map02", "/check", "/COOP"});
  EXPECT_EQ(checkLines(any.console), "Check: 1 of 1 levels within limits\n");
  writeFile(dir / "m.pk3", ZipBuilder().entry("base.wad", readFile(dir / "m.wad")).build());
  RunResult pk3 = run({"m.pk3", "/A", "/CHECK"});
  EXPECT_EQ(checkLines(pk3.console).substr(0, 13), "Check failed:");
  EXPECT_EQ(pk3.status, 3);
  // A level error's status stands; a level not found prints no check.
  writeFile(dir / "e.wad", WadBuilder()
                               .lump("MAP01")
                               .lump("THINGS", thing(0, 0, 0, 3004, 7))
                               .behaviorIf(hexen())
                               .lump("MAP02")
                               .lump("TEXTMAP", "thing {")
                               .build());
  RunResult both = run({"e.wad", "/A", "/CHECK"});
  EXPECT_NE(both.console.find("Check failed: MAP01"), std::string::npos);
  EXPECT_EQ(both.status, 1);
  RunResult none = run({"m.wad", "map09", "/CHECK"});
  EXPECT_EQ(checkLines(none.console), "");
  EXPECT_EQ(none.status, 1);
  // An output that cannot be opened ends the run early: no check is said.
  std::filesystem::remove(dir / "MAP02.txt");
  std::filesystem::create_directory(dir / "MAP02.txt");
  RunResult early = run({"m.wad", "/A", "/CHECK"});
  EXPECT_NE(early.console.find("Output File Open Error: MAP02.txt\n"), std::string::npos);
  EXPECT_EQ(checkLines(early.console), "");
  EXPECT_EQ(early.status, 1);
}

// The README's limits file, as a team would copy it.
TEST(Limits, TheReadmesExample) {
  const veskar::LimitsRead read = veskar::readLimits(
      "# every level: its ammo kills its monsters on every skill, and it has some health\n"
      "ammo_per_point >= 1.00\nhealth_per_point >= 0.02\n# skill 4 may be hard, but not starved of ammo\n"
      "4 ammo_per_point >= 1.20\n# the boss level's budget\nMAP30 4 points <= 60000\n");
  EXPECT_EQ(read.error, "");
  ASSERT_EQ(read.limits.size(), 4u);
  EXPECT_EQ(read.limits[2].group, 2);
  EXPECT_EQ(read.limits[3].upperLevel, "MAP30");
  EXPECT_EQ(read.limits[3].hundredths, 6000000);
}

INSTANTIATE_TEST_SUITE_P(Programs, CheckTest, ::testing::ValuesIn(kPrograms), programName);

// freedoom2.wad: one "Check failed" line for each level and group the page
// lists as starved, the CSV's ammo_per_point under 1.00.
TEST(CheckFreedoom, TheDefaultLimitFindsTheStarvedLevels) {
  const std::filesystem::path path = "/usr/share/games/doom/freedoom2.wad";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the freedoom package is not installed";
  TempDir dir;
  writeFile(dir / "f.wad", readFile(path));
  const RunResult result = runProgram(veskarPath(), {"f.wad", "/A", "/CHECK"}, dir.path(), {}, false, 300);
  std::set<std::string> failed, starved;
  std::istringstream console(result.console);
  for (std::string line; std::getline(console, line);) {
    if (line.rfind("Check failed: ", 0) != 0) continue;
    failed.insert(line.substr(14, line.find(':', 14) - 14));
  }
  std::istringstream csv(readFile(dir / "all-levels.csv"));
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line)) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    if (!cells[10].empty() && std::stod(cells[10]) < 1.0) starved.insert(cells[0] + " group " + cells[2]);
  }
  EXPECT_FALSE(starved.empty());
  EXPECT_EQ(failed, starved);
  EXPECT_EQ(result.status, 3);
  // The page names each of them in its starved list.
  const std::string page = readFile(dir / "all-levels.html");
  for (const std::string& level : starved) {
    EXPECT_NE(page.find("<span class=\"level\">" + level.substr(0, level.find(' ')) + "</span>"), std::string::npos);
  }
}

}  // namespace

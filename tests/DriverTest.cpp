// The command line, the WAD lookups and the definition file, run end to end.
#include "support/Programs.h"
#include "support/WadBuilder.h"

using namespace veskartest;

namespace {

// Runs the command-line programs in a temporary directory and compares console text and exit
// status with what is expected. The fixture writes a small level.wad before each test and repeats
// the tests for each entry of kPrograms, with hexen() choosing the level's layout. The cases
// follow a run's own order: arguments, opening the WAD, finding the level and its THINGS, then
// reading the definition file, so the expected text grows by the steps already passed. The last
// test stands outside the fixture and runs one program on an absolute path.
const std::string kOpened = "Opened file: level.wad\n\n";

class DriverTest : public ProgramTest {
 protected:
  // MAP01 is a complete level. map02 has no THINGS and is stored in lower case, which the lookup
  // and listing tests rely on.
  void SetUp() override {
    writeFile(dir / "level.wad", WadBuilder()
                                     .lump("MAP01")
                                     .lump("THINGS", thing(1, 2, 3, 4, 7))
                                     .behaviorIf(hexen())
                                     .lump("map02")
                                     .lump("LINEDEFS", "abc")
                                     .build());
  }
  // Runs and checks that no output file was created.
  RunResult runWithoutOutput(const std::vector<std::string>& arguments) {
    RunResult result = run(arguments);
    std::vector<std::string> expected{"level.wad"};
    // Some tests put a veskar3x.dat there themselves, as a file or a directory, so it is expected
    // only when present. The comparison depends on order, so it has to come after level.wad.
    if (std::filesystem::exists(std::filesystem::symlink_status(dir / "veskar3x.dat"))) expected.push_back("veskar3x.dat");
    EXPECT_EQ(dir.fileNames(), expected);
    return result;
  }
};

// Covers too few arguments and a listing mode with something after it. The expected text has no
// "Opened file" line, so the usage comes before any report of the WAD being opened.
TEST_P(DriverTest, WrongArgumentCountPrintsUsage) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {}, {"level.wad"}, {"level.wad", "/L", "/COOP"}, {"level.wad", "/list", "x", "y"}}) {
    RunResult result = runWithoutOutput(arguments);
    EXPECT_EQ(result.console, kBannerLine + kUsage);
    EXPECT_EQ(result.status, 1);
  }
}

// The mode is accepted in either case and as a whole word. Names are printed as stored, so map02
// stays in lower case, and the lump without a level's THINGS is listed too.
TEST_P(DriverTest, ListingModeListsEveryLump) {
  for (const char* mode : {"/l", "/L", "/list"}) {
    RunResult result = runWithoutOutput({"level.wad", mode});
    EXPECT_EQ(result.console,
              kBannerLine + kOpened + "MAP01\nTHINGS\n" + (hexen() ? "BEHAVIOR\n" : "") + "map02\nLINEDEFS\n");
    EXPECT_EQ(result.status, 0);
  }
}

TEST_P(DriverTest, SlashAloneOrOtherLettersAreLevelNames) {
  for (const char* level : {"/", "/X", "/x"}) {
    RunResult result = runWithoutOutput({"level.wad", level});
    // For "/" alone level[1] is the terminating null, so the name stays as it is; "/x" and "/X"
    // are both reported as "/X", since level names are put in upper case.
    std::string stored = level[1] ? "/X" : "/";
    EXPECT_EQ(result.console,
              kBannerLine + kOpened + "Entry " + stored + " not found\n\nLevels in level.wad: MAP01\n\n");
    EXPECT_EQ(result.status, 1);
  }
}

TEST_P(DriverTest, WadThatCannotBeOpened) {
  RunResult result = run({"Missing.WAD", "map01"});
  EXPECT_EQ(result.console, kBannerLine + "Input File Open Error: Missing.WAD\n\n");
  EXPECT_EQ(result.status, 1);
  // A folder is a mod's folder, read as an archive: this one holds no level.
  std::filesystem::create_directory(dir / "Folder.WAD");
  // Opening succeeds here and the lookup fails. With no level to name, the "Levels in" line is
  // left out.
  result = run({"Folder.WAD", "map01"});
  EXPECT_EQ(result.console, kBannerLine + "Opened file: Folder.WAD\n\nEntry MAP01 not found\n\n");
  EXPECT_EQ(result.status, 1);
  // Checked here and not through runWithoutOutput, whose expected list has no place for
  // Folder.WAD.
  EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"Folder.WAD", "level.wad"}));
}

TEST_P(DriverTest, LevelLookupMessages) {
  // The second case shows that the lookup ignores case, finding the stored map02 from Map02. In
  // the third, the nine letters of map02xyzw are cut to eight, MAP02XYZ, which must not match
  // map02 by its beginning.
  struct Case {
    std::string level;
    std::string console;
  } cases[] = {
      // Not found: then the levels the input holds (map02 has no THINGS).
      {"map03", "Entry MAP03 not found\n\nLevels in level.wad: MAP01\n\n"},
      {"Map02", "Level Address Found\nTHINGS entry not found in MAP02\n\n"},
      {"map02xyzw", "Entry MAP02XYZ not found\n\nLevels in level.wad: MAP01\n\n"},
  };
  for (const Case& c : cases) {
    RunResult result = runWithoutOutput({"level.wad", c.level});
    EXPECT_EQ(result.console, kBannerLine + kOpened + c.console) << c.level;
    EXPECT_EQ(result.status, 1);
  }
}

// At most 20 levels are named, in the order of an all-levels run; an input
// of no level names none.
TEST_P(DriverTest, TheLevelsOfAnInputWhoseLevelIsNotFound) {
  WadBuilder many;
  // Names below ten are padded, giving MAP01 to MAP23. With 20 of the 23 named, the message has to
  // end in "and 3 more".
  for (int i = 1; i <= 23; ++i) {
    many.lump((i < 10 ? "MAP0" : "MAP") + std::to_string(i)).lump("THINGS", thing(0, 0, 0, 3004, 7)).behaviorIf(hexen());
  }
  writeFile(dir / "many.wad", many.build());
  RunResult result = run({"many.wad", "map99"});
  EXPECT_EQ(result.console, kBannerLine + "Opened file: many.wad\n\nEntry MAP99 not found\n\nLevels in many.wad: "
                            "MAP01 MAP02 MAP03 MAP04 MAP05 MAP06 MAP07 MAP08 MAP09 MAP10 MAP11 MAP12 MAP13 MAP14 MAP15 "
                            "MAP16 MAP17 MAP18 MAP19 MAP20 and 3 more\n\n");
  EXPECT_EQ(result.status, 1);
  // A lump that is no level's marker leaves nothing to name, so the message stops after "not
  // found".
  writeFile(dir / "none.wad", WadBuilder().lump("PLAYPAL", "x").build());
  result = run({"none.wad", "map01"});
  EXPECT_EQ(result.console, kBannerLine + "Opened file: none.wad\n\nEntry MAP01 not found\n\n");
}

TEST_P(DriverTest, DefinitionFileFaults) {
  // The definition file is read after the level and its THINGS are found, so both of those lines
  // come before each fault.
  const std::string found = kBannerLine + kOpened + "Level Address Found\nTHINGS Entry Found\n";
  // In order: a file that cannot be opened, one that ends without its "!" line, and one whose line
  // of figures has four numbers where an entry has five. The bad line is echoed without its
  // carriage return.
  struct Case {
    std::string file;  // a directory when empty: there, but it cannot be opened
    std::string console;
  } cases[] = {
      {"", "veskar3x.dat File Open Error\n\n"},
      {"# only a comment\n",
       "PREMATURE veskar3x.dat TERMINATIONNCheck that veskar3x.dat is terminated with a !\n\n"},
      {"Imp\r\n1 2 3 4\r\n!\r\n", "BAD LINE READ IN VESKAR.DAT veskar3x.dat1 2 3 4\n\n"},
  };
  for (const Case& c : cases) {
    // Clears what the case before left, be it a directory or a file, since either would stand in
    // the way of the other kind.
    std::filesystem::remove_all(dir / "veskar3x.dat");
    if (!c.file.empty()) writeFile(dir / "veskar3x.dat", c.file);
    else std::filesystem::create_directory(dir / "veskar3x.dat");
    RunResult result = runWithoutOutput({"level.wad", "map01"});
    EXPECT_EQ(result.console, found + c.console);
    EXPECT_EQ(result.status, 1);
  }
}

TEST_P(DriverTest, TooManyDefinitions) {
  std::string file;
  // 513 entries is one more than the limit of 512. Their types differ, each has five figures and
  // the file is terminated, so the count is the only thing to object to.
  for (int i = 0; i < 513; ++i) file += "Thing " + std::to_string(i) + "\n" + std::to_string(i) + " 0 0 0 0\n";
  writeFile(dir / "veskar3x.dat", file + "!\n");
  RunResult result = runWithoutOutput({"level.wad", "map01"});
  EXPECT_EQ(result.console, kBannerLine + kOpened +
                                "Level Address Found\nTHINGS Entry Found\n"
                                "veskar3x.dat holds more than 512 entries\n\n");
  EXPECT_EQ(result.status, 1);
}

// The definition file fails after the level has been found. Output files must therefore not be
// opened for writing before the definitions are read, or the old contents would be lost.
TEST_P(DriverTest, EarlyEndsLeaveEarlierOutputFilesAlone) {
  writeFile(dir / "MAP01.txt", "old report");
  writeFile(dir / "thingdat.txt", "old listing");
  writeFile(dir / "veskar3x.dat", "Imp\n3001 0 0 0 60\n");  // unterminated
  RunResult result = run({"level.wad", "map01"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(dir / "MAP01.txt"), "old report");
  EXPECT_EQ(readFile(dir / "thingdat.txt"), "old listing");
}

INSTANTIATE_TEST_SUITE_P(Programs, DriverTest, ::testing::ValuesIn(kPrograms), programName);

}  // namespace

namespace {

// The WAD path as typed, whatever its form: on Windows a drive letter and
// backslashes.
TEST(WadPath, AnAbsolutePathInThePlatformsOwnFormIsShownAsTyped) {
  TempDir dir;
  writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("THINGS", doomThing(1, 2, 3, 3004, 7)).build());
  // make_preferred turns slashes into backslashes on Windows and changes nothing elsewhere.
  const std::string path = std::filesystem::absolute(dir / "level.wad").make_preferred().string();
#ifdef _WIN32
  ASSERT_EQ(path[1], ':');
  ASSERT_NE(path.find('\\'), std::string::npos);
#endif
  // Running from another directory means that the WAD can be reached only by its full path, and
  // that the output lands apart from it. No veskar3x.dat is written there, and the run must still
  // end with status 0.
  TempDir elsewhere;
  RunResult result = runProgram(veskarPath(), {path, "map01"}, elsewhere.path());
  EXPECT_EQ(result.status, 0);
  // Compares only the start of the console: 15 is the 13 characters of "Opened file: " and the two
  // newlines after the path.
  EXPECT_EQ(result.console.substr(0, kBannerLine.size() + 15 + path.size()), kBannerLine + "Opened file: " + path + "\n\n");
  EXPECT_NE(readFile(elsewhere / "thingdat.txt").find("Thing analysis of " + path + "  Level: MAP01"), std::string::npos);
}

}  // namespace

// Complete runs of both programs: console, status and the bytes of the files.
#include "app/Driver.h"
#include "app/OutputNames.h"
#include "support/Programs.h"
#include "support/WadBuilder.h"

using namespace veskartest;

namespace {

// The numbers under a description are type, health, armor, ammo and points. Two entries share type
// 2011, so one such thing fills two report rows and adds its 10 health twice. The entry marked *
// is neither reported nor unknown, though MAP01 holds a thing of type 1.
const std::string kDefinitions =
    "# test definitions\r\n"
    "\r\n"
    "Zombieman\r\n"
    "3004 0 0 50 20\r\n"
    "*Player 1 start\r\n"
    "1 0 0 0 0\r\n"
    "Stimpack\r\n"
    "2011 10 0 0 0\r\n"
    "Stimpack again\r\n"
    "2011 10 0 0 0\r\n"
    "Shotgun guy\r\n"
    "9 0 0 -70 30\r\n"
    "Never seen\r\n"
    "3003 0 0 0 1000\r\n"
    "!\r\n";

class EndToEndTest : public ProgramTest {
 protected:
  void SetUp() override {
    // The attribute bits pick the columns: 1, 2 and 4 are the skills, 8 is D and 16 is M. So 12
    // marks 4 and D, and 0 marks nothing. The positions reach both ends of a signed 16-bit number,
    // and -25536 is what 40000 becomes in 16 bits.
    std::string things = thing(96, -352, 90, 1, 7) + thing(-64, 128, 270, 3004, 7) +
                         thing(0, 0, 0, 3004, 1) + thing(10, 20, 45, 3004, 12) +
                         thing(-32768, 32767, 0, 2011, 3) + thing(5, 5, 180, 9, 6) +
                         thing(6, 6, 180, 9, 0x17) + thing(7, 7, 0, 5555, 7) +
                         thing(8, 8, 0, -25536, 1) + thing(9, 9, 0, 77, 0);
    // BEHAVIOR makes a level Hexen-format, without which the Hexen program refuses it. MAP02 has
    // an empty THINGS lump for the test of a level without things.
    writeFile(dir / "test.wad", WadBuilder()
                                    .lump("MAP01")
                                    .lump("things", things)
                                    .lump("LINEDEFS", "ab")
                                    .behaviorIf(hexen())
                                    .lump("MAP02")
                                    .lump("THINGS", "")
                                    .behaviorIf(hexen())
                                    .build());
    writeFile(dir / "veskar3x.dat", kDefinitions);
  }

  // Gives MAP01's marker another name of up to 8 bytes.
  void renameMarker(const std::string& name) {
    // The WAD must still hold MAP01: after an earlier rename the search would find nothing and
    // replace would throw.
    std::string wad = readFile(dir / "test.wad");
    std::string field = name;
    // Directory names are 8 bytes padded with NULs. Replacing 8 bytes by 8 keeps the offsets in
    // the directory valid.
    field.resize(8, '\0');
    wad.replace(wad.find("MAP01"), 8, field);
    writeFile(dir / "test.wad", wad);
  }
};

std::string expectedListing(const std::string& level) {
  // Things are listed whatever their type or skill, so the unknown 5555 and the 77 that is on no
  // skill have rows too.
  return dos(kBannerText + "\n\nThing analysis of test.wad  Level: " + level +
             "\n\n"
             "       XCOORD YCOORD  ANGLE   TYPE ATTRIB   |1+2| 3 | 4 | D | M |\n"
             "     0     96   -352     90      1      7   | X | X | X |   |   |\n"
             "     1    -64    128    270   3004      7   | X | X | X |   |   |\n"
             "     2      0      0      0   3004      1   | X |   |   |   |   |\n"
             "     3     10     20     45   3004     12   |   |   | X | X |   |\n"
             "     4 -32768  32767      0   2011      3   | X | X |   |   |   |\n"
             "     5      5      5    180      9      6   |   | X | X |   |   |\n"
             "     6      6      6    180      9     23   | X | X | X |   | X |  Multi\n"
             "     7      7      7      0   5555      7   | X | X | X |   |   |\n"
             "     8      8      8      0 -25536      1   | X |   |   |   |   |\n"
             "     9      9      9      0     77      0   |   |   |   |   |   |\n");
}

std::string expectedReport(const std::string& level) {
  // Zombieman's attributes 7, 1 and 12 give the counts 2, 1 and 2. On 1+2 that makes 2 x 50 = 100
  // ammo to 2 x 20 = 40 points, a ratio of 2.50; skill 3 has 50 - 70 = -20 ammo to 20 + 30 = 50
  // points, hence -0.40. The multiplayer Shotgun guy adds nothing.
  return dos(kBannerText + "\n\nDetailed Thing List of test.wad  Level: " + level +
             "\n\n"
             "\n\n 1+2    3    4 PNTS   DESCRIPTION                    HLTH ARMR AMMO THNG\n\n"
             "   2    1    2   20   Zombieman                         0    0   50 3004\n"
             "   1    1    0    0   Stimpack                         10    0    0 2011\n"
             "   1    1    0    0   Stimpack again                   10    0    0 2011\n"
             "   0    1    1   30   Shotgun guy                       0    0  -70    9\n"
             "\f\n\n\nUnknowns\n\n"
             "Unknown Thing:   5555\n"
             "Unknown Thing: -25536\n"
             "Unknown Thing:     77\n"
             "\n\n" + level + " Totals by Difficulty:\n\n"
             "        HEALTH    ARMOR     AMMO   POINTS\n"
             "1+2         20        0      100       40\n"
             " 3          20        0      -20       50\n"
             " 4           0        0       30       70\n"
             "\n\n\n\nRatios to POINTS by Difficulty:\n\n"
             "          HEALTH      ARMOR       AMMO\n"
             "1+2         0.50       0.00       2.50\n"
             " 3          0.40       0.00      -0.40\n"
             " 4          0.00       0.00       0.43\n");
}

std::string expectedSummary(const std::string& levelColumn) {
  // The report's totals again, with the three skill groups side by side. The caller passes the
  // level column with its padding; a name too long for the six places shifts the rest of its line
  // while the heading stays put.
  return dos(
      "      LVL  POINTS HEALTH  ARMOR   AMMO  HL/PT  AR/PT  AM/PT | LVL  POINTS HEALTH  ARMOR   "
      "AMMO  HL/PT  AR/PT  AM/PT | LVL  POINTS HEALTH  ARMOR   AMMO  HL/PT  AR/PT  AM/PT | \n" +
      levelColumn +
      "1+2      40     20      0    100   0.50   0.00   2.50    3       50     20      0    -20   "
      "0.40   0.00  -0.40    4       70      0      0     30   0.00   0.00   0.43   \n");
}

std::string consoleThrough(const std::string& stored) {
  // The last line is printed before the .txt file is opened, so runs that fail to open it still
  // show all of this.
  return kBannerLine + "Opened file: test.wad\n\nLevel Address Found\nTHINGS Entry Found\n" +
         "Writing data to " + stored + ".txt\n";
}

TEST_P(EndToEndTest, CompleteRun) {
  RunResult result = run({"test.wad", "map01"});
  EXPECT_EQ(result.console, consoleThrough("MAP01") + "Writing data to MAP01.sum\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir / "thingdat.txt"), expectedListing("MAP01"));
  EXPECT_EQ(readFile(dir / "MAP01.txt"), expectedReport("MAP01"));
  EXPECT_EQ(readFile(dir / "MAP01.sum"), expectedSummary("MAP01 "));
}

TEST_P(EndToEndTest, SameRunTwiceGivesTheSameBytesWhateverTheLocale) {
  RunResult first = run({"test.wad", "map01"});
  std::string report = readFile(dir / "MAP01.txt");
  std::string summary = readFile(dir / "MAP01.sum");
  // German formatting has a decimal comma, so a ratio written through the locale would turn 2.50
  // into 2,50. The second run also has to replace the first one's files, not add to them.
  RunResult second = run({"test.wad", "map01"}, {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"});
  EXPECT_EQ(second.console, first.console);
  EXPECT_EQ(readFile(dir / "MAP01.txt"), report);
  EXPECT_EQ(readFile(dir / "MAP01.sum"), summary);
}

TEST_P(EndToEndTest, LongLevelArgumentIsShownWholeAndCutForFiles) {
  // The search and the file names use the first eight characters, MYLEVEL1, while the headings
  // show the whole argument in upper case.
  renameMarker("MYLEVEL1");
  RunResult result = run({"test.wad", "mylevel123"});
  EXPECT_EQ(result.console, consoleThrough("MYLEVEL1") + "Writing data to MYLEVEL1.sum\n");
  EXPECT_EQ(readFile(dir / "thingdat.txt"), expectedListing("MYLEVEL123"));
  EXPECT_EQ(readFile(dir / "MYLEVEL1.txt"), expectedReport("MYLEVEL123"));
  EXPECT_EQ(readFile(dir / "MYLEVEL1.sum"), expectedSummary("MYLEVEL123 "));  // one space after a long name
}

TEST_P(EndToEndTest, LevelNamesNeverLeadOutOfTheCurrentDirectory) {
  // Exactly eight bytes, with a backslash, a slash and a colon that all become underscores. The
  // dots can stay: without a separator they are part of a plain file name.
  renameMarker("..\\A/B:C");
  RunResult result = run({"test.wad", "..\\a/b:c"});
  EXPECT_EQ(result.console, consoleThrough(".._A_B_C") + "Writing data to .._A_B_C.sum\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{".._A_B_C.sum", ".._A_B_C.txt", "test.wad",
                                                        "thingdat.txt", "veskar3x.dat"}));
}

// Names that a file system refuses or that Windows takes for a device make
// the same files on every platform: these run for real under wine too.
TEST_P(EndToEndTest, DeviceNamesAndForbiddenBytesMakeFilesOfTheirOwn) {
  struct Case {
    // The underscore goes right after a device name, ahead of trailing spaces or dots. A\x01 and B
    // are separate literals because a hex escape takes in every hex digit that follows it, B
    // included.
    std::string marker, argument, stem;
  } cases[] = {{"NUL", "nul", "NUL_"},       {"CON", "con", "CON_"},         {"COM1", "com1", "COM1_"},
               {"A|B*", "a|b*", "A_B_"},     {"A\x01" "B", "a\x01" "b", "A_B"}, {"NUL ", "nul ", "NUL_ "},
               {"COM1 .", "com1 .", "COM1_ ."}, {"CON  ", "con  ", "CON_  "},     {"CONIN$", "conin$", "CONIN$_"},
               {"CONOUT$", "conout$", "CONOUT$_"}};
  const std::string wad = readFile(dir / "test.wad");
  for (const Case& c : cases) {
    // renameMarker looks for MAP01, which the previous round has overwritten, so the original WAD
    // goes back first.
    writeFile(dir / "test.wad", wad);
    renameMarker(c.marker);
    RunResult result = run({"test.wad", c.argument});
    EXPECT_EQ(result.console, consoleThrough(c.stem) + "Writing data to " + c.stem + ".sum\n") << c.marker;
    EXPECT_EQ(result.status, 0) << c.marker;
    // The start of the banner is enough to show that the text went to a real file and not to a
    // device.
    EXPECT_EQ(readFile(dir / (c.stem + ".txt")).substr(0, 20), dos(kBannerText).substr(0, 20)) << c.marker;
    EXPECT_TRUE(std::filesystem::exists(dir / (c.stem + ".sum"))) << c.marker;
    for (const char* extension : {".txt", ".sum"}) std::filesystem::remove(dir / (c.stem + extension));
  }
}

TEST(OutputFileName, OneMappingForEveryPlatform) {
  struct Case {
    // Letter case is kept, and names that merely begin like a device, such as COM10 and NULL, stay
    // as they are. In the last rows 0xB9, 0xB2 and 0xC2 0xB3 are superscript digits, but 0xB4 is
    // an accent and 0xC3 0xB9 a letter, so those names get no underscore.
    std::string stored, file;
  } cases[] = {
      {"MAP01", "MAP01.txt"},   {"NUL", "NUL_.txt"},     {"nul.x", "nul_.x.txt"}, {"COM1", "COM1_.txt"},
      {"COM10", "COM10.txt"},   {"LPT0", "LPT0_.txt"},   {"CONIN", "CONIN.txt"},  {"aux", "aux_.txt"},
      {"PRN.", "PRN_..txt"},    {"A\x01" "B", "A_B.txt"},   {"a|b", "a_b.txt"},      {"<>\":?*/\\", "________.txt"},
      {"\x7F\xE9", "\x7F\xE9.txt"}, {"NULL", "NULL.txt"},
      // Windows drops the spaces and dots after a device name.
      {"NUL ", "NUL_ .txt"},    {"COM1 .", "COM1_ ..txt"}, {"AUX   ", "AUX_   .txt"}, {"CON  ", "CON_  .txt"},
      {"CONIN$", "CONIN$_.txt"}, {"conout$", "conout$_.txt"}, {"NUL X", "NUL X.txt"},
      // COM and LPT with a superscript digit, in the code page's byte or in UTF-8.
      {"COM\xB9", "COM\xB9_.txt"}, {"lpt\xB2", "lpt\xB2_.txt"}, {"COM\xC2\xB3", "COM\xC2\xB3_.txt"},
      {"LPT\xC2\xB9 .x", "LPT\xC2\xB9_ .x.txt"}, {"COM\xB4", "COM\xB4.txt"}, {"COM\xC2\xB4", "COM\xC2\xB4.txt"},
      {"COM\xC3\xB9", "COM\xC3\xB9.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(veskar::outputFileName(c.stored, ".txt"), c.file) << c.stored;
}

TEST_P(EndToEndTest, EmptyThingsLump) {
  RunResult result = run({"test.wad", "MAP02"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir / "thingdat.txt"),
            dos(kBannerText + "\n\nThing analysis of test.wad  Level: MAP02\n\n"
                              "       XCOORD YCOORD  ANGLE   TYPE ATTRIB   |1+2| 3 | 4 | D | M |\n"));
  // With no rows to print, the form feed follows the column heading directly, and the section of
  // unknowns says in words that there are none.
  EXPECT_NE(readFile(dir / "MAP02.txt").find(dos("THNG\n\n\f\n\n\nUnknowns\n\nNo Unknowns Found\n")),
            std::string::npos);
}

TEST_P(EndToEndTest, ReportFileCannotBeCreated) {
  // A directory in the file's place makes opening fail even for root, whom file modes do not stop.
  // The report is opened before the listing, so thingdat.txt must not exist.
  std::filesystem::create_directory(dir / "MAP01.txt");
  RunResult result = run({"test.wad", "map01"});
  EXPECT_EQ(result.console, consoleThrough("MAP01") + "Output File Open Error: MAP01.txt\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "thingdat.txt"));
}

TEST_P(EndToEndTest, ListingCannotBeCreated) {
  // The report is already open when the listing fails, so it exists but is still empty.
  std::filesystem::create_directory(dir / "thingdat.txt");
  RunResult result = run({"test.wad", "map01"});
  EXPECT_EQ(result.console, consoleThrough("MAP01") + "Output File Open Error: THINGDAT.TXT\n\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(isEmptyFile(dir / "MAP01.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "MAP01.sum"));
}

TEST_P(EndToEndTest, SummaryCannotBeCreated) {
  // The summary is opened last, when the other two files are complete, so its failure costs
  // neither of them.
  std::filesystem::create_directory(dir / "MAP01.sum");
  RunResult result = run({"test.wad", "map01"});
  EXPECT_EQ(result.console, consoleThrough("MAP01") +
                                "Writing data to MAP01.sum\nSummary File Open Error: MAP01.sum\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(dir / "thingdat.txt"), expectedListing("MAP01"));
  EXPECT_EQ(readFile(dir / "MAP01.txt"), expectedReport("MAP01"));
}

TEST_P(EndToEndTest, WriteFailuresEndTheRunWithStatus255) {
  // /dev/full can be opened but fails on writing as a full disk does, which separates these
  // failures, with status 255, from those on opening, with status 1.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    std::string file;
    std::string consoleTail;
  } cases[] = {
      {"thingdat.txt", "Output File Write Error: thingdat.txt\n\n"},
      {"MAP01.txt", "Output File Write Error: MAP01.txt\n\n"},
      {"MAP01.sum", "Writing data to MAP01.sum\nOutput File Write Error: MAP01.sum\n\n"},
  };
  for (const Case& c : cases) {
    // Removing a symlink leaves its target alone, so the device survives the clean-up.
    for (const char* name : {"thingdat.txt", "MAP01.txt", "MAP01.sum"}) std::filesystem::remove(dir / name);
    std::filesystem::create_symlink("/dev/full", dir / c.file);
    RunResult result = run({"test.wad", "map01"});
    EXPECT_EQ(result.console, consoleThrough("MAP01") + c.consoleTail) << c.file;
    EXPECT_EQ(result.status, 255) << c.file;
    // The listing is written out before the report, so its failure leaves the report open but
    // empty and the summary not begun.
    if (c.file == "thingdat.txt") {
      EXPECT_TRUE(isEmptyFile(dir / "MAP01.txt"));
      EXPECT_FALSE(std::filesystem::exists(dir / "MAP01.sum"));
    }
    if (c.file == "MAP01.sum") {
      EXPECT_EQ(readFile(dir / "MAP01.txt"), expectedReport("MAP01"));
    }
  }
}

TEST_P(EndToEndTest, TheWadIsNeverWritten) {
  std::string before = readFile(dir / "test.wad");
  auto stamp = std::filesystem::last_write_time(dir / "test.wad");
  // Read-only mode would stop an ordinary user from opening the WAD for writing, but not root, so
  // the bytes and the modification time are compared as well.
  setMode(dir / "test.wad", 0444);
  RunResult result = run({"test.wad", "map01"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir / "test.wad"), before);
  EXPECT_EQ(std::filesystem::last_write_time(dir / "test.wad"), stamp);
}

INSTANTIATE_TEST_SUITE_P(Programs, EndToEndTest, ::testing::ValuesIn(kPrograms), programName);

}  // namespace

// Hostile input and failing files, end to end: the console, the status and
// the state of every output file.
#include <fstream>

#include "support/Programs.h"
#include "support/WadBuilder.h"

using namespace veskartest;

namespace {

const std::string kFound = "Opened file: level.wad\n\nLevel Address Found\nTHINGS Entry Found\n";
const std::string kDefinitions = "Zombieman\n3004 0 0 50 20\nStart\n1 0 0 0 0\n!\n";

class FaultTest : public ProgramTest {
 protected:
  void SetUp() override {
    // Open to the unprivileged user the permission cases run as.
    setMode(dir.path(), 0777);
    writeFile(dir / "veskar3x.dat", kDefinitions);
    writeLevel(thing(1, 2, 3, 3004, 7) + thing(4, 5, 6, 1, 7) + thing(7, 8, 9, 3004, 3));
  }
  // A WAD whose directory stands before the THINGS data, so that cutting the
  // file short reaches the header, the directory and the records in turn.
  std::string levelBytes(const std::string& things) const {
    const uint32_t at = hexen() ? 60 : 44;  // after the header and the directory
    return WadBuilder()
               .entry("MAP01", 0, 0)
               .entry("THINGS", at, static_cast<uint32_t>(things.size()))
               .behaviorIf(hexen())
               .build() +
           things;
  }
  void writeLevel(const std::string& things) { writeFile(dir / "level.wad", levelBytes(things)); }
  RunResult runAsUser() { return runProgram(GetParam().path(), {"level.wad", "map01"}, dir.path(), {}, true); }
  // False when the unprivileged user cannot even start the program (a build
  // tree it may not enter).
  bool userCanRun() {
    return runProgram(GetParam().path(), {}, dir.path(), {}, true).console == kBannerLine + kUsage;
  }
};

TEST_P(FaultTest, FilesThatCannotBeCreated) {
  struct Case {
    const char* readOnly;  // the file made read-only, or the directory when empty
    std::string console;
    std::vector<std::string> emptyFiles;
    std::vector<std::string> completeFiles;
  } cases[] = {
      {"", "Writing data to MAP01.txt\nOutput File Open Error: MAP01.txt\n\n", {}, {}},
      {"MAP01.txt", "Writing data to MAP01.txt\nOutput File Open Error: MAP01.txt\n\n", {"MAP01.txt"}, {}},
      {"thingdat.txt", "Writing data to MAP01.txt\nOutput File Open Error: THINGDAT.TXT\n\n\n",
       {"MAP01.txt", "thingdat.txt"}, {}},
      {"MAP01.sum",
       "Writing data to MAP01.txt\nWriting data to MAP01.sum\nSummary File Open Error: MAP01.sum\n\n",
       {"MAP01.sum"}, {"MAP01.txt", "thingdat.txt"}},
  };
#ifdef _WIN32
  GTEST_SKIP() << "file modes do not stop a program there";
#endif
  if (!userCanRun()) GTEST_SKIP() << "the user nobody cannot run the build's programs";
  for (const Case& c : cases) {
    for (const char* name : {"MAP01.txt", "MAP01.sum", "thingdat.txt"}) std::filesystem::remove(dir / name);
    setMode(dir.path(), 0777);
    if (*c.readOnly) {
      writeFile(dir / c.readOnly, "");
      setMode(dir / c.readOnly, 0444);
    } else {
      setMode(dir.path(), 0555);
    }
    RunResult result = runAsUser();
    setMode(dir.path(), 0777);
    EXPECT_EQ(result.console, kBannerLine + kFound + c.console) << c.readOnly;
    EXPECT_EQ(result.status, 1) << c.readOnly;
    std::size_t expectedFiles = 2 + c.emptyFiles.size() + c.completeFiles.size();
    EXPECT_EQ(dir.fileNames().size(), expectedFiles) << c.readOnly;
    for (const std::string& name : c.emptyFiles) EXPECT_TRUE(isEmptyFile(dir / name)) << name;
    for (const std::string& name : c.completeFiles) EXPECT_GT(readFile(dir / name).size(), 200u) << name;
  }
}

TEST_P(FaultTest, WadsThatCannotBeRead) {
#ifndef _WIN32  // file modes do not stop a program there
  if (userCanRun()) {
    setMode(dir / "level.wad", 0);
    RunResult unreadable = runAsUser();
    EXPECT_EQ(unreadable.console, kBannerLine + "Input File Open Error: level.wad\n\n");
    EXPECT_EQ(unreadable.status, 1);
  }
#endif

  // A WAD with its header and nothing else: no level, no lump.
  writeFile(dir / "level.wad", "PWAD");
  setMode(dir / "level.wad", 0644);
  RunResult empty = run({"level.wad", "map01"});
  EXPECT_EQ(empty.console, kBannerLine + "Opened file: level.wad\n\nEntry MAP01 not found\n\n");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(run({"level.wad", "/L"}).console, kBannerLine + "Opened file: level.wad\n\n");
}

// What is not a WAD file is refused right after it is opened, in every mode,
// before any output file is touched.
TEST_P(FaultTest, FilesThatAreNoWads) {
  const std::string notWad = kBannerLine + "Opened file: level.wad\n\nlevel.wad is not a WAD file\n\n";
  // A ZIP archive is read as a PK3: this one, a WAD behind ZIP's first
  // bytes, has no central directory.
  const std::string zip = kBannerLine + "Opened file: level.wad\n\nlevel.wad is a ZIP archive that cannot be read: "
                                        "it has no end of central directory record\n\n";
  const std::string wad = levelBytes(thing(1, 2, 3, 3004, 7));
  struct Case {
    const char* kind;
    std::string bytes;
    std::string console;  // empty: a WAD, analysed
  } cases[] = {
      {"a text file", "MAP01 is my level\n", notWad},
      {"an empty file", "", notWad},
      {"three bytes", "PWA", notWad},
      {"a ZIP archive", std::string("PK\x03\x04", 4) + wad, zip},
      {"lower-case magic", "pwad" + wad.substr(4), notWad},
      {"an IWAD", "IWAD" + wad.substr(4), ""},
      {"a PWAD", "PWAD" + wad.substr(4), ""},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"map01", "/A", "/L"}) {
      for (const std::string& name : dir.fileNames()) {
        if (name != "veskar3x.dat") std::filesystem::remove(dir / name);
      }
      writeFile(dir / "level.wad", c.bytes);
      RunResult result = run({"level.wad", mode});
      if (c.console.empty()) {
        EXPECT_EQ(result.status, 0) << c.kind << " " << mode;
        continue;
      }
      EXPECT_EQ(result.console, c.console) << c.kind << " " << mode;
      EXPECT_EQ(result.status, 1) << c.kind << " " << mode;
      EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"level.wad", "veskar3x.dat"})) << c.kind << " " << mode;
    }
  }
}

TEST_P(FaultTest, WadCutShortAnywhere) {
  const std::string things = thing(1, 2, 3, 3004, 7) + thing(4, 5, 6, 1, 7) + thing(7, 8, 9, 3004, 3);
  const std::string full = levelBytes(things);
  const std::size_t recordSize = GetParam().hexen ? 20 : 10;
  const std::size_t dataStart = GetParam().hexen ? 60 : 44;
  for (std::size_t length = 0; length <= full.size(); ++length) {
    writeFile(dir / "level.wad", full.substr(0, length));
    for (const char* name : {"MAP01.txt", "MAP01.sum", "thingdat.txt"}) std::filesystem::remove(dir / name);
    RunResult result = run({"level.wad", "map01"});
    if (length < 4) {  // not even the identification
      EXPECT_EQ(result.console, kBannerLine + "Opened file: level.wad\n\nlevel.wad is not a WAD file\n\n") << length;
      EXPECT_EQ(result.status, 1);
    } else if (length < 28) {  // the marker's entry is incomplete
      EXPECT_EQ(result.console, kBannerLine + "Opened file: level.wad\n\nEntry MAP01 not found\n\n") << length;
      EXPECT_EQ(result.status, 1);
    } else if (length < 44) {  // the THINGS entry is incomplete
      EXPECT_EQ(result.console, kBannerLine +
                                    "Opened file: level.wad\n\nLevel Address Found\n"
                                    "THINGS entry not found in MAP01\n\n")
          << length;
      EXPECT_EQ(result.status, 1);
    } else if (length < dataStart) {  // BEHAVIOR's entry is incomplete: no Hexen-format level
      EXPECT_EQ(result.console, kBannerLine +
                                    "Opened file: level.wad\n\nLevel Address Found\nTHINGS Entry Found\n"
                                    "MAP01 is in the Doom map format: use VESKAR\n\n")
          << length;
      EXPECT_EQ(result.status, 1);
    } else {  // exactly the whole records present are listed
      EXPECT_EQ(result.status, 0) << length;
      EXPECT_EQ(listedThings(readFile(dir / "thingdat.txt")), static_cast<int>((length - dataStart) / recordSize))
          << length;
      EXPECT_TRUE(std::filesystem::exists(dir / "MAP01.sum"));
    }
  }
}

TEST_P(FaultTest, HostileCountsCostNoMoreThanTheFile) {
  writeFile(dir / "level.wad", WadBuilder()
                                   .entry("MAP01", 0, 0)
                                   .entry("THINGS", hexen() ? 60 : 44, 0xFFFFFFFFu)
                                   .behaviorIf(hexen())
                                   .lumpCount(0xFFFFFFFFu)
                                   .build() +
                                   thing(1, 2, 3, 3004, 7) + thing(4, 5, 6, 1, 7));
  RunResult result = run({"level.wad", "map01"});
  EXPECT_EQ(result.status, 0);
  // Only the two records in the file are read and listed, and the walk
  // stopped at the directory's end of the file.
  const std::string things = readFile(dir / "thingdat.txt");
  EXPECT_EQ(listedThings(things), 2);
  const std::string lastLine = dos("     1      4      5      6      1      7   | X | X | X |   |   |\n");
  EXPECT_EQ(things.substr(things.size() - lastLine.size()), lastLine);

  RunResult listing = run({"level.wad", "/l"});
  EXPECT_EQ(listing.status, 0);
  // Two entries, then whatever 16-byte blocks the thing records form.
  EXPECT_EQ(listing.console.substr(0, kBannerLine.size() + 24 + 13), kBannerLine + "Opened file: level.wad\n\nMAP01\nTHINGS\n");
  EXPECT_LE(std::count(listing.console.begin(), listing.console.end(), '\n'), hexen() ? 11 : 10);
}

TEST_P(FaultTest, HostileDefinitionFiles) {
  std::string manyEntries;
  for (int i = 0; i < 100000; ++i) manyEntries += "Imp\n3001 0 0 0 60\n";
  struct Case {
    const char* name;
    std::string file;
    std::string console;
    int status;
  } cases[] = {
      {"nul bytes", std::string("Zombie\0man\n3004 0 0 50 20\n\0\n!\n", 30),
       "Writing data to MAP01.txt\nWriting data to MAP01.sum\n", 0},
      {"line of 100,000 characters", std::string(100000, 'x') + "\n3004 0 0 50 20\n!\n",
       "BAD LINE READ IN VESKAR.DAT veskar3x.dat" + std::string(254, 'x') + "\n", 1},
      {"comment of 100,000 characters", "#" + std::string(100000, 'x') + "\n!\n",
       "BAD LINE READ IN VESKAR.DAT veskar3x.dat" + std::string(254, 'x') + "\n", 1},
      {"100,000 entries", manyEntries + "!\n", "veskar3x.dat holds more than 512 entries\n\n", 1},
  };
  for (const Case& c : cases) {
    for (const char* name : {"MAP01.txt", "MAP01.sum", "thingdat.txt"}) std::filesystem::remove(dir / name);
    writeFile(dir / "veskar3x.dat", c.file);
    RunResult result = run({"level.wad", "map01"});
    EXPECT_EQ(result.console, kBannerLine + kFound + c.console) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(dir.fileNames().size(), c.status == 0 ? 5u : 2u) << c.name;
  }
  // A line holds text up to its first NUL byte, and a description is that
  // text less its last character: "Zombie\0man\n" gives "Zombi".
  writeFile(dir / "veskar3x.dat", cases[0].file);
  run({"level.wad", "map01"});
  EXPECT_NE(readFile(dir / "MAP01.txt").find(dos("   2    2    1   20   Zombi" + std::string(25, ' ') + "    0    0   50 3004\n")),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, FaultTest, ::testing::ValuesIn(kPrograms), programName);

}  // namespace

namespace {

// Positions are unsigned 32-bit: a THINGS lump past 2 GiB is still found and
// read (the file is sparse, so it costs no disk).
TEST(LargeWad, ThingsPastTwoGigabytesAreRead) {
  TempDir dir;
  constexpr uint32_t kAt = 0xC0000000u;  // 3 GiB
  const std::string records = doomThing(1, 2, 3, 3004, 7) + doomThing(4, 5, 6, 3001, 7);
  writeFile(dir / "big.wad", WadBuilder().entry("MAP01", 0, 0).entry("THINGS", kAt, 20).build());
  {
    std::fstream out(dir / "big.wad", std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(kAt);
    out.write(records.data(), static_cast<std::streamsize>(records.size()));
    ASSERT_TRUE(out.good()) << "the file system holds no sparse file of 3 GiB";
  }
  writeFile(dir / "veskar3x.dat", kDefinitions);
  RunResult result = runProgram(veskarPath(), {"big.wad", "map01"}, dir.path());
  EXPECT_EQ(result.status, 0);
  const std::string listing = readFile(dir / "thingdat.txt");
  EXPECT_EQ(listedThings(listing), 2);
  EXPECT_NE(listing.find(dos("     1      4      5      6   3001      7   | X | X | X |   |   |\n")), std::string::npos);
}

}  // namespace

// PK3 (ZIP) archives as the programs' input: levels under maps/ and in root
// WADs, every mode, the patches inside, and each kind of archive or entry
// that cannot be read. A level read from an archive gives the files of the
// same WAD given as a file.
#include <map>

#include "input/EngineNames.h"
#include "io/Ascii.h"
#include "support/Programs.h"
#include "support/ZipBuilder.h"

using namespace veskartest;
using veskar::upperCased;

namespace {

using Files = std::map<std::string, std::string>;

// Every file of the directory but `except`, with its bytes.
Files filesIn(const std::filesystem::path& where, const std::string& except = "mod.pk3") {
  // Reads the directory itself and none of its folders. Two results are equal when they hold the
  // same names with the same bytes; the input is left out because a WAD and an archive of the same
  // name differ.
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(where)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != except) files[name] = readFile(entry.path());
  }
  return files;
}
Files filesIn(const TempDir& where, const std::string& except = "mod.pk3") { return filesIn(where.path(), except); }

// The lines of a console text that start with one of the prefixes.
std::vector<std::string> linesStarting(const std::string& console, const std::vector<std::string>& prefixes) {
  // Takes complete lines, so text after the last newline is dropped. A line that starts with two
  // of the prefixes would be added twice, so the callers pass prefixes that exclude each other.
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = console.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = console.substr(at, end - at);
    for (const std::string& prefix : prefixes) {
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
  }
  return lines;
}

// The start of the console of every run on mod.pk3. Checks add to it or cut at its length, so the
// input must keep this name.
const std::string kOpened = kBannerLine + "Opened file: mod.pk3\n\n";

class ArchiveTest : public ProgramTest {
 protected:
  // A WAD of one level in the program's format: its marker, its things (a
  // thing of `type` on every skill, a stimpack on skills 1 to 3).
  std::string levelWad(const std::string& marker, int16_t type) const {
    WadBuilder wad;
    wad.lump(marker).lump("THINGS", thing(0, 0, 0, type, 7) + thing(8, 8, 90, 2011, 3)).behaviorIf(hexen());
    return wad.build();
  }
  RunResult runOn(const std::string& archive, const std::string& mode) {
    // Replaces mod.pk3 but leaves the files of earlier runs in dir. A test that compares the
    // directory's contents must clear it first or have each case write the same names.
    writeFile(dir / "mod.pk3", archive);
    return run({"mod.pk3", mode});
  }
  // The same run on the WAD, saved under the archive's name in a directory
  // of its own: its console and its files.
  std::pair<RunResult, Files> wadRun(const std::string& wad, const std::string& mode) {
    TempDir other;
    // The WAD takes the archive's name because the console shows it. The programs tell a WAD from
    // an archive by its content and not by the extension, so a WAD may be called mod.pk3.
    writeFile(other / "mod.pk3", wad);
    RunResult result = runProgram(GetParam().path(), {"mod.pk3", mode}, other.path());
    // The bytes are copied into the result, since other does not outlive this function.
    return {result, filesIn(other)};
  }
};

TEST_P(ArchiveTest, ALevelGivesTheFilesOfTheSameWad) {
  const std::string map01 = levelWad("MAP01", 3004);
  // MAP07 comes first, so the level asked for has to be found by its name inside the root WAD.
  const std::string twoLevels = WadBuilder()
                                    .lump("MAP07")
                                    .lump("THINGS", thing(1, 1, 0, 3001, 7))
                                    .behaviorIf(hexen())
                                    .lump("MAP01")
                                    .lump("THINGS", thing(0, 0, 0, 3004, 7) + thing(8, 8, 90, 2011, 3))
                                    .behaviorIf(hexen())
                                    .build();
  // Each option changes how the entry is stored and not the data that comes out, so the expected
  // files stay the same.
  ZipEntryOptions stored, zip64, descriptor;
  stored.deflated = false;
  zip64.zip64 = true;
  descriptor.dataDescriptor = true;
  struct Case {
    const char* what;
    std::string archive;
    std::string entry;  // the one read
    std::string wad;
  } cases[] = {
      {"maps/, deflated", ZipBuilder().folder("maps/").entry("maps/MAP01.wad", map01).build(), "maps/MAP01.wad", map01},
      {"maps/, stored", ZipBuilder().entry("maps/MAP01.wad", map01, stored).build(), "maps/MAP01.wad", map01},
      {"ZIP64 fields", ZipBuilder().entry("maps/MAP01.wad", map01, zip64).zip64End().build(), "maps/MAP01.wad", map01},
      {"a data descriptor", ZipBuilder().entry("maps/MAP01.wad", map01, descriptor).build(), "maps/MAP01.wad", map01},
      {"names in other cases", ZipBuilder().entry("MAPS/map01.WAD", map01).build(), "MAPS/map01.WAD", map01},
      {"a root WAD", ZipBuilder().entry("readme.txt", "hi").entry("Levels.Wad", twoLevels).build(), "Levels.Wad",
       twoLevels},
      // The end record whose comment reaches the file's end is the one, not
      // a later look-alike in the comment.
      {"a comment that holds an end record's signature",
       [&] {
         // The last two bytes of an end record without a comment are its comment length, low byte
         // first. The comment added here has 4 + 18 + 15 = 37 bytes, so they become 37 and 0.
         std::string zip = ZipBuilder().entry("maps/MAP01.wad", map01).build();
         // The signature and 18 bytes of 1 look like a whole 22-byte end record. Its own comment
         // length would read 0x0101 = 257, but 15 bytes follow it, so it does not reach the file's
         // end and must be passed over.
         const std::string comment = std::string("PK\x05\x06", 4) + std::string(18, '\x01') + " packed by hand";
         zip[zip.size() - 2] = static_cast<char>(comment.size() & 0xFF);
         zip[zip.size() - 1] = static_cast<char>(comment.size() >> 8);
         return zip + comment;
       }(),
       "maps/MAP01.wad", map01},
  };
  for (const Case& c : cases) {
    RunResult result = runOn(c.archive, "map01");
    auto [expected, expectedFiles] = wadRun(c.wad, "map01");
    ASSERT_EQ(expected.status, 0) << c.what;
    // The WAD's console opens with the same text, as the input has the same name. After that, the
    // archive's run may differ by the "Reading" line alone.
    const std::string afterOpened = expected.console.substr(kOpened.size());
    EXPECT_EQ(result.console, kOpened + "Reading " + c.entry + "\n\n" + afterOpened) << c.what;
    EXPECT_EQ(result.status, 0) << c.what;
    // Each case writes the files of MAP01 over those of the case before, so none is left over to
    // spoil this comparison.
    EXPECT_EQ(filesIn(dir), expectedFiles) << c.what;
  }
}

TEST_P(ArchiveTest, TheEntryThatHoldsTheLevel) {
  const std::string text = "not a WAD";
  // Where several entries could be read, their things differ in type, so the type in the listing
  // tells which one was used. Type 0 marks the cases in which no level is found. In the case about
  // order, A.wad wins although b.wad is stored before it, and the MAP09 of _.wad is not the level
  // asked for.
  struct Case {
    const char* what;
    std::string archive;
    std::string console;  // from "Reading" on, up to "Level Address Found"
    int16_t type;         // the type of the level's thing
  } cases[] = {
      {"maps/ wins over a root WAD",
       ZipBuilder().entry("a.wad", levelWad("MAP01", 3001)).entry("maps/MAP01.wad", levelWad("MAP01", 3004)).build(),
       "Reading maps/MAP01.wad\n\n", 3004},
      {"a map WAD's first entry is the marker, whatever its name",
       ZipBuilder().entry("maps/MAP01.wad", levelWad("START", 3005)).build(), "Reading maps/MAP01.wad\n\n", 3005},
      {"a map WAD that is no WAD holds no level",
       ZipBuilder().entry("maps/MAP01.wad", text).entry("b.wad", levelWad("MAP01", 3002)).build(),
       "Reading b.wad\n\n", 3002},
      {"root WADs in the order of their names, upper-cased",
       ZipBuilder()
           .entry("b.wad", levelWad("MAP01", 3002))
           .entry("A.wad", levelWad("MAP01", 3001))
           .entry("_.wad", levelWad("MAP09", 3003))
           .build(),
       "Reading A.wad\n\n", 3001},
      {"a maps/ level is named by its whole NAME",
       ZipBuilder().entry("maps/MAP01LONG.wad", levelWad("MAP01", 3001)).build(), "", 0},
      {"nor one in a folder below maps/",
       ZipBuilder().entry("maps/x/MAP01.wad", levelWad("MAP01", 3001)).entry("x/MAP01.wad", levelWad("MAP01", 3001)).build(),
       "", 0},
  };
  for (const Case& c : cases) {
    RunResult result = runOn(c.archive, "map01");
    if (c.type == 0) {
      // A ZIP keeps its entry names uncompressed, so looking for MAP01LONG in the archive's bytes
      // tells the two cases apart. In the other one the WADs lie in folders that do not count, so
      // there is no level to list and the "Levels in" line is missing.
      const std::string levels = c.archive.find("MAP01LONG") != std::string::npos ? "Levels in mod.pk3: MAP01LONG\n\n"
                                                                                  : "";
      EXPECT_EQ(result.console, kOpened + "Entry MAP01 not found\n\n" + levels) << c.what;
      EXPECT_EQ(result.status, 1) << c.what;
      continue;
    }
    // 20 is the length of "Level Address Found" with its newline, so the comparison ends there.
    EXPECT_EQ(result.console.substr(0, kOpened.size() + c.console.size() + 20),
              kOpened + c.console + "Level Address Found\n")
        << c.what;
    EXPECT_EQ(result.status, 0) << c.what;
    // Looks for the type followed by the 7 that levelWad gave it. The cases that find a level use
    // different types, so a listing left by the case before could not pass.
    EXPECT_NE(readFile(dir / "thingdat.txt").find("   " + std::to_string(c.type) + "      7"), std::string::npos)
        << c.what;
  }
}

// The engines play maps/NAME.wad levels of up to 64 bytes by their whole
// name; the level argument is cut to 8 bytes only for the root WADs.
TEST_P(ArchiveTest, ALevelNamedLongerThanALump) {
  const std::string longest(64, 'l');
  const std::string archive = ZipBuilder()
                                  .entry("maps/frostbite.wad", levelWad("MAP01", 3004))
                                  .entry("maps/" + longest + ".wad", levelWad("MAP01", 3004))
                                  .entry("maps/" + longest + "x.wad", levelWad("MAP01", 3004))
                                  .entry("a.wad", levelWad("FROSTBIT", 3001))
                                  .build();
  // The whole argument is tried against the maps/ names first. frostbites matches none of them, is
  // cut to FROSTBIT and then finds the level in a.wad, while frostbite stops at its maps/ entry.
  struct Case {
    std::string argument;
    std::string entry;  // the entry read; empty: not found
    std::string level;  // the level's name in its file names
    int16_t type;
  } cases[] = {
      {"frostbite", "maps/frostbite.wad", "FROSTBITE", 3004},
      {"FrostBite", "maps/frostbite.wad", "FROSTBITE", 3004},
      {longest, "maps/" + longest + ".wad", upperCased(longest), 3004},
      {"frostbit", "a.wad", "FROSTBIT", 3001},     // the first 8 bytes name no maps/ level
      {"frostbites", "a.wad", "FROSTBIT", 3001},   // nor does a longer name: cut for the root WADs
      {longest + "x", "", "", 0},                  // 65 bytes: no maps/ level
  };
  writeFile(dir / "mod.pk3", archive);
  for (const Case& c : cases) {
    // Several arguments write files of the same names, so each gets a fresh directory and cannot
    // pass on the output of another.
    TempDir here;
    std::filesystem::copy_file(dir / "mod.pk3", here / "mod.pk3");
    RunResult result = runProgram(GetParam().path(), {"mod.pk3", c.argument}, here.path());
    if (c.entry.empty()) {
      // The message holds the cut name, eight times L. The list gives the maps/ levels by their
      // whole names, then the root WAD's level, and leaves out the 65-byte one.
      EXPECT_EQ(result.console, kOpened + "Entry LLLLLLLL not found\n\nLevels in mod.pk3: FROSTBITE " +
                                    upperCased(longest) + " FROSTBIT\n\n")
          << c.argument;
      EXPECT_EQ(result.status, 1);
      continue;
    }
    EXPECT_EQ(result.status, 0) << c.argument << result.console;
    EXPECT_NE(result.console.find("Reading " + c.entry + "\n\nLevel Address Found\n"), std::string::npos) << c.argument;
    EXPECT_NE(result.console.find("Writing data to " + c.level + ".txt\nWriting data to " + c.level + ".sum\n"),
              std::string::npos)
        << c.argument;
    // The report holds the argument whole and upper-cased even where the files are named by the
    // cut: for frostbites, FROSTBIT.txt must contain FROSTBITES.
    EXPECT_NE(readFile(here / (c.level + ".txt")).find(upperCased(c.argument)), std::string::npos) << c.argument;
    EXPECT_NE(readFile(here / "thingdat.txt").find("   " + std::to_string(c.type) + "      7"), std::string::npos);
  }
  RunResult all = runOn(archive, "/A");
  EXPECT_EQ(all.status, 0);
  // Levels under maps/ come before those of root WADs, so FROSTBIT is last although it sorts
  // before FROSTBITE.
  EXPECT_EQ(linesStarting(all.console, {"Level "}),
            (std::vector<std::string>{"Level FROSTBITE", "Level " + upperCased(longest), "Level FROSTBIT"}));
  const std::string csv = readFile(dir / "all-levels.csv");
  // The newline before the name and the comma after it tie the match to a whole first field.
  EXPECT_NE(csv.find("\nFROSTBITE,"), std::string::npos);
  EXPECT_NE(csv.find("\n" + upperCased(longest) + ","), std::string::npos);
  EXPECT_NE(readFile(dir / "all-levels.sum").find("FROSTBITE"), std::string::npos);
  for (const std::string& level : {std::string("FROSTBITE"), upperCased(longest), std::string("FROSTBIT")}) {
    EXPECT_TRUE(std::filesystem::exists(dir / (level + ".txt"))) << level;
    EXPECT_TRUE(std::filesystem::exists(dir / (level + ".sum"))) << level;
  }
}

TEST_P(ArchiveTest, AllLevelsInTheirOrderAndTheListing) {
  // The stored order, with z.wad first, differs from the order expected below. MAP01.wad has a
  // marker called x, so the level's name has to come from the entry, and notes.wad is no WAD and
  // must be passed over without changing the status.
  const std::string archive = ZipBuilder()
                                  .entry("z.wad", WadBuilder()
                                                      .lump("E1M1")
                                                      .lump("THINGS", thing(0, 0, 0, 3004, 7))
                                                      .behaviorIf(hexen())
                                                      .lump("e1m2")
                                                      .lump("THINGS", thing(0, 0, 0, 3004, 7))
                                                      .behaviorIf(hexen())
                                                      .build())
                                  .folder("maps/")
                                  .entry("maps/map02.wad", levelWad("MAP02", 3004))
                                  .entry("maps/MAP01.wad", levelWad("x", 3004))
                                  .entry("maps/notes.wad", "no WAD")
                                  .entry("a.wad", levelWad("MAP09", 3004))
                                  .build();
  RunResult all = runOn(archive, "/A");
  EXPECT_EQ(all.status, 0);
  // The maps/ levels come by name, then the root WADs by name; inside a WAD the levels keep their
  // own order. In this mode the level is announced before the entry it is read from.
  EXPECT_EQ(linesStarting(all.console, {"Level ", "Reading "}),
            (std::vector<std::string>{"Level MAP01", "Reading maps/MAP01.wad", "Level MAP02", "Reading maps/map02.wad",
                                      "Level MAP09", "Reading a.wad", "Level E1M1", "Reading z.wad", "Level e1m2",
                                      "Reading z.wad"}));
  const std::string csv = readFile(dir / "all-levels.csv");
  // A maps/ level is named as the engines name it, upper-cased; a WAD's as stored.
  for (const char* level : {"\nMAP01,", "\nMAP02,", "\nMAP09,", "\nE1M1,", "\ne1m2,"}) {
    EXPECT_NE(csv.find(level), std::string::npos) << level;
  }
  EXPECT_LT(csv.find("\nMAP02,"), csv.find("\nE1M1,"));
  EXPECT_TRUE(std::filesystem::exists(dir / "MAP02.txt"));

  RunResult listing = runOn(archive, "/L");
  // "/L" follows the stored order, folder entries included, and does not sort as "/A" does.
  EXPECT_EQ(listing.console, kOpened + "z.wad\nmaps/\nmaps/map02.wad\nmaps/MAP01.wad\nmaps/notes.wad\na.wad\n");
  EXPECT_EQ(listing.status, 0);

  // An archive without levels makes "/A" fail, while "/L" on an archive without entries succeeds
  // with nothing to print.
  RunResult none = runOn(ZipBuilder().entry("readme.txt", "x").build(), "/A");
  EXPECT_EQ(none.console, kOpened + "No levels found in mod.pk3\n\n");
  EXPECT_EQ(none.status, 1);
  // An empty archive starts with its end record.
  RunResult empty = runOn(ZipBuilder().build(), "/L");
  EXPECT_EQ(empty.console, kOpened);
  EXPECT_EQ(empty.status, 0);
}

TEST_P(ArchiveTest, ArchivesThatCannotBeRead) {
  // An end record without a comment is 22 bytes long, so the first case below, which cuts 30 bytes
  // from this archive, removes it whole.
  const std::string good = ZipBuilder().entry("maps/MAP01.wad", levelWad("MAP01", 3004)).build();
  ZipEntryOptions outside;
  // Lies far past the end of so small an archive and still fits the 32-bit field, so no ZIP64
  // field is needed to store it.
  outside.localHeaderOffset = 0x7FFFFFF0u;
  // entryCount(2) announces one entry more than the directory holds, so reading it runs out of
  // data after the first.
  struct Case {
    const char* what;
    std::string archive;
    const char* reason;
  } cases[] = {
      {"no end record", good.substr(0, good.size() - 30), "it has no end of central directory record"},
      {"a central directory outside the file",
       ZipBuilder().entry("maps/MAP01.wad", levelWad("MAP01", 3004)).directoryOffset(0x7FFFFFF0u).build(),
       "its central directory lies outside the file"},
      {"a central directory cut short",
       ZipBuilder().entry("maps/MAP01.wad", levelWad("MAP01", 3004)).entryCount(2).build(),
       "its central directory is cut short"},
      {"an entry outside the file", ZipBuilder().entry("maps/MAP01.wad", levelWad("MAP01", 3004), outside).build(),
       "an entry of its central directory lies outside the file"},
      {"a multi-disk archive", ZipBuilder().entry("maps/MAP01.wad", levelWad("MAP01", 3004)).diskNumber(1).build(),
       "it is a multi-disk archive"},
  };
  for (const Case& c : cases) {
    // The archive's directory is read before the mode matters, so one level, all levels and a
    // listing give the same message.
    for (const char* mode : {"map01", "/A", "/L"}) {
      // Stands for the output of an earlier run. A refused archive must leave it as it is, so no
      // output may be opened before the archive's directory has been accepted.
      writeFile(dir / "MAP01.txt", "an earlier report");
      RunResult result = runOn(c.archive, mode);
      EXPECT_EQ(result.console,
                kOpened + "mod.pk3 is a ZIP archive that cannot be read: " + std::string(c.reason) + "\n\n")
          << c.what << " " << mode;
      EXPECT_EQ(result.status, 1) << c.what << " " << mode;
      EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"MAP01.txt", "mod.pk3"})) << c.what << " " << mode;
      EXPECT_EQ(readFile(dir / "MAP01.txt"), "an earlier report") << c.what << " " << mode;
    }
  }
}

TEST_P(ArchiveTest, EntriesThatCannotBeRead) {
  const std::string map01 = levelWad("MAP01", 3004);
  const std::string deflated = deflateRaw(map01);
  // Applies a function to a default set of options and returns the result, so each case below
  // shows just the fields it changes.
  auto with = [](auto set) {
    ZipEntryOptions options;
    set(options);
    return options;
  };
  // An entry of more than 1 MiB is checked where it is mapped, not read.
  const std::string large = WadBuilder().lump("MAP01").lump("THINGS", thing(0, 0, 0, 3004, 7)).behaviorIf(hexen())
                                .lump("FILLER", std::string((std::size_t{1} << 21) + 7, 'x')).build();
  // isLarge picks the WAD with 2 MiB of filler, which takes the entry over the limit named above.
  // The two wrong sizes are one byte off on either side: one byte too many finds too little data,
  // one too few finds data left over.
  struct Case {
    const char* what;
    ZipEntryOptions options;
    const char* reason;
    bool isLarge = false;
  } cases[] = {
      {"an encrypted entry", with([](ZipEntryOptions& o) { o.flags = 1; }), "it is encrypted"},
      {"another method", with([](ZipEntryOptions& o) { o.method = 12; }),
       "it is compressed by method 12, which is not read"},
      {"a wrong CRC-32", with([](ZipEntryOptions& o) { o.crc32 = 0x12345678u; }), "its CRC-32 does not match its data"},
      {"a wrong CRC-32 of a large stored entry", with([](ZipEntryOptions& o) {
         o.deflated = false;
         o.crc32 = 0x12345678u;
       }),
       "its CRC-32 does not match its data", true},
      {"data cut short", with([&](ZipEntryOptions& o) { o.compressedSize = deflated.size() - 8; }),
       "its deflated data is damaged: the data ends before the stream does"},
      {"a size too large", with([&](ZipEntryOptions& o) { o.size = map01.size() + 1; }),
       "its size does not match its data"},
      {"a size too small", with([&](ZipEntryOptions& o) { o.size = map01.size() - 1; }),
       "its data is longer than its size"},
      {"data past the end of the file", with([](ZipEntryOptions& o) { o.compressedSize = 0x7FFFFFF0u; }),
       "its data runs past the end of the file"},
      // Refused before anything is inflated: no disk holds 2^60 bytes.
      {"a size no scratch folder holds", with([](ZipEntryOptions& o) {
         o.zip64 = true;
         o.size = uint64_t{1} << 60;
       }),
       "its data does not fit in a scratch file"},
      {"a stored entry of another size", with([](ZipEntryOptions& o) {
         o.deflated = false;
         o.size = 3;
       }),
       "its size does not match its data"},
  };
  for (const Case& c : cases) {
    const std::string archive = ZipBuilder()
                                    .entry("maps/MAP01.wad", c.isLarge ? large : map01, c.options)
                                    .entry("maps/MAP02.wad", levelWad("MAP02", 3004))
                                    .build();
    // The case before left the files of MAP02 and the WAD-wide ones, and the check below expects
    // mod.pk3 alone.
    for (const std::string& name : dir.fileNames()) std::filesystem::remove(dir / name);
    const std::string message = "maps/MAP01.wad in mod.pk3 cannot be read: " + std::string(c.reason) + "\n\n";
    // A one-level run prints no "Reading" line for an entry it cannot read, while "/A" prints it
    // before the message.
    RunResult one = runOn(archive, "map01");
    EXPECT_EQ(one.console, kOpened + message) << c.what;
    EXPECT_EQ(one.status, 1) << c.what;
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"mod.pk3"}) << c.what;
    // The other level is read: one broken entry stops nothing else.
    EXPECT_EQ(runOn(archive, "map02").status, 0) << c.what;
    RunResult all = runOn(archive, "/A");
    EXPECT_NE(all.console.find("Level MAP01\nReading maps/MAP01.wad\n" + message + "Level MAP02\n"),
              std::string::npos)
        << c.what << all.console;
    EXPECT_EQ(all.status, 1) << c.what;
    // The one line is that of MAP02: a level that cannot be read leaves no line in the summary.
    EXPECT_EQ(linesStarting(readFile(dir / "all-levels.sum"), {"MAP"}).size(), 1u) << c.what;
  }
}

// A root WAD that cannot be read is no patch: both programs say so where it
// stands among the levels, once, and analyse the others.
// An entry of more than 64 MiB is said before it is inflated.
TEST_P(ArchiveTest, ALargeEntryIsAnnounced) {
  // FILLER takes the WAD a little over 65 MiB, which is printed as 65.0 MiB. It is one repeated
  // character, so it deflates to a small archive.
  WadBuilder large;
  large.lump("MAP01").lump("THINGS", thing(0, 0, 0, 3004, 7)).behaviorIf(hexen());
  large.lump("FILLER", std::string((std::size_t{65} << 20) + 12345, 'x'));
  const RunResult result = runOn(ZipBuilder().entry("maps/MAP01.wad", large.build()).build(), "map01");
  EXPECT_EQ(result.status, 0);
  // The two lines have 36 and 24 characters with their newlines, so 60 covers both and stops
  // before the output of the level itself.
  EXPECT_EQ(result.console.substr(0, kOpened.size() + 60),
            (kOpened + "Inflating maps/MAP01.wad (65.0 MiB)\nReading maps/MAP01.wad\n\n").substr(0, kOpened.size() + 60));
}

TEST_P(ArchiveTest, ARootWadThatCannotBeReadInAllLevels) {
  ZipEntryOptions broken;
  broken.crc32 = 1;
  const std::string message = "a.wad in mod.pk3 cannot be read: its CRC-32 does not match its data\n\n";
  // With MAP01 under maps/, the broken a.wad comes after it; with MAP01 in b.wad, a.wad comes
  // before it. In both orders MAP01 must still be analysed.
  for (const char* mapWad : {"maps/MAP01.wad", "b.wad"}) {
    const std::string archive = ZipBuilder()
                                    .entry(mapWad, levelWad("MAP01", 3004))
                                    .entry("a.wad", levelWad("MAP02", 3004), broken)
                                    .build();
    RunResult result = runOn(archive, "/A");
    EXPECT_EQ(result.status, 1);
    const std::size_t at = result.console.find(message);
    ASSERT_NE(at, std::string::npos) << result.console;
    // Searches on from the byte after the first match. A root WAD can be wanted both for its patch
    // and for its levels, and one message has to do for both.
    EXPECT_EQ(result.console.find(message, at + 1), std::string::npos) << result.console;
    EXPECT_NE(result.console.find("Writing data to MAP01.sum\n"), std::string::npos) << result.console;
    EXPECT_NE(result.console.find("Writing data to all-levels.sum\n"), std::string::npos) << result.console;
  }
}

TEST_P(ArchiveTest, ADeflatedEntryNeedsAScratchFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows takes its scratch folder from TMP and TEMP";
#else
  ZipEntryOptions stored;
  stored.deflated = false;
  const std::string archive = ZipBuilder()
                                  .entry("maps/MAP01.wad", levelWad("MAP01", 3004))
                                  .entry("maps/MAP02.wad", levelWad("MAP02", 3004), stored)
                                  .build();
  writeFile(dir / "mod.pk3", archive);
  // This folder does not exist, so an entry that has to be inflated finds no place for its scratch
  // file.
  const std::vector<std::string> noFolder = {"TMPDIR=" + (dir / "no such folder").string()};
  RunResult deflated = run({"mod.pk3", "map01"}, noFolder);
  EXPECT_EQ(deflated.console,
            kOpened + "maps/MAP01.wad in mod.pk3 cannot be read: no scratch file can be made for its data\n\n");
  EXPECT_EQ(deflated.status, 1);
  // A stored entry is read where it stands.
  EXPECT_EQ(run({"mod.pk3", "map02"}, noFolder).status, 0);
  // TMPDIR is where the scratch file goes, and nothing is left there.
  std::filesystem::create_directory(dir / "scratch");
  EXPECT_EQ(run({"mod.pk3", "map01"}, {"TMPDIR=" + (dir / "scratch").string()}).status, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "scratch"));
#endif
}

INSTANTIATE_TEST_SUITE_P(Programs, ArchiveTest, ::testing::ValuesIn(kPrograms), programName);

// The patches inside an archive, and the file beside a WAD or an archive.
class ArchivePatchTest : public ::testing::Test {
 protected:
  // Gives thing 151 a name, the type number 3500 and 777 hit points. The report shows the hit
  // points in front of the name, which is the text valuedStoneImp looks for.
  static constexpr const char* kStoneImp = "Thing 151 (Stone Imp)\nID # = 3500\nHit points = 777\nBits = COUNTKILL\n";
  static std::string stoneImpLevel() {
    // The level's one thing has the number that the patch sets, so the report shows whether the
    // patch was used.
    return WadBuilder().lump("MAP01").lump("THINGS", doomThing(0, 0, 0, 3500, 7)).build();
  }
  RunResult runIn(const std::string& input, const std::string& level) {
    return runProgram(veskarPath(), {input, level}, dir.path());
  }
  bool valuedStoneImp() { return readFile(dir / "MAP01.txt").find("777   Stone Imp") != std::string::npos; }
  TempDir dir;
};

TEST_F(ArchivePatchTest, RootFilesAndRootWadsLumpsButNotAMapWadsOwn) {
  // The same WAD serves twice: as a root WAD, where its DEHACKED lump counts, and under maps/,
  // where it does not. The place in the archive decides, not the content.
  const std::string patchedLevel =
      WadBuilder().lump("MAP01").lump("THINGS", doomThing(0, 0, 0, 3500, 7)).lump("DEHACKED", kStoneImp).build();
  struct Case {
    const char* what;
    std::string archive;
    bool valued;
  } cases[] = {
      {"a root DEHACKED file", ZipBuilder().entry("DeHackEd.txt", kStoneImp).entry("maps/MAP01.wad", stoneImpLevel()).build(),
       true},
      {"a root DEHACKED without extension", ZipBuilder().entry("dehacked", kStoneImp).entry("maps/MAP01.wad", stoneImpLevel()).build(),
       true},
      {"a root WAD's DEHACKED lump",
       ZipBuilder().entry("res.wad", WadBuilder().lump("DEHACKED", kStoneImp).build()).entry("maps/MAP01.wad", stoneImpLevel()).build(),
       true},
      {"the lump of the root WAD that holds the level", ZipBuilder().entry("mod.wad", patchedLevel).build(), true},
      {"a map WAD's own lump", ZipBuilder().entry("maps/MAP01.wad", patchedLevel).build(), false},
      {"a patch in a folder", ZipBuilder().entry("x/dehacked.txt", kStoneImp).entry("maps/MAP01.wad", stoneImpLevel()).build(),
       false},
  };
  // The cases share dir, but each successful run writes MAP01.txt anew, so valuedStoneImp sees the
  // current case.
  for (const Case& c : cases) {
    writeFile(dir / "mod.pk3", c.archive);
    RunResult result = runIn("mod.pk3", "map01");
    EXPECT_EQ(result.status, 0) << c.what;
    // Compares two truth values, so a patch that is used where it should not be fails the test
    // just as one that is missed does.
    EXPECT_EQ(result.console.find("DEHACKED: 1 thing types revalued\n") != std::string::npos, c.valued) << c.what;
    EXPECT_EQ(valuedStoneImp(), c.valued) << c.what;
  }
}

TEST_F(ArchivePatchTest, TheFileBesideIsDehOrElseBexInAnyCase) {
  // The file must have the input's name up to the extension. A .deh wins over a .bex whatever the
  // case of either, and of two .deh files MYMOD.DEH is taken because M comes before m in byte
  // order. Neither mymod.dehx nor mymod counts.
  struct Case {
    std::vector<std::string> files;
    const char* used;  // null: none
  } cases[] = {
      {{"mymod.deh"}, "mymod.deh"},     {{"MyMod.Deh"}, "MyMod.Deh"},
      {{"mymod.BEX"}, "mymod.BEX"},     {{"mymod.bex", "MYMOD.deh"}, "MYMOD.deh"},
      {{"mymod.deh", "MYMOD.DEH"}, "MYMOD.DEH"},  // the first in byte order
      {{"mymod.dehx", "mymod"}, nullptr},
  };
  for (const char* input : {"mymod.wad", "mymod.pk3"}) {
    for (const Case& c : cases) {
      // The patch files of the case before must go, or this run could use them.
      for (const std::string& name : dir.fileNames()) std::filesystem::remove(dir / name);
      const std::string level = stoneImpLevel();
      writeFile(dir / input, std::string(input).ends_with(".pk3") ? ZipBuilder().entry("maps/MAP01.wad", level).build()
                                                                   : level);
      for (const std::string& file : c.files) writeFile(dir / file, kStoneImp);
      RunResult result = runIn(input, "map01");
      EXPECT_EQ(result.status, 0) << input << " " << c.files[0];
      const std::string line = c.used ? "DEHACKED file " + std::string(c.used) + ": 1 thing types revalued\n" : "";
      // When no file is used, the word must not appear at all, so a run without a patch says
      // nothing about one.
      EXPECT_EQ(result.console.find("DEHACKED") != std::string::npos, c.used != nullptr) << input << " " << c.files[0];
      if (c.used) {
#ifdef _WIN32
        // Names that differ only in case name one file there, in whatever case it keeps.
        EXPECT_NE(upperCased(result.console).find(upperCased(line)), std::string::npos) << input << result.console;
#else
        EXPECT_NE(result.console.find(line), std::string::npos) << input << " " << result.console;
#endif
      }
      EXPECT_EQ(valuedStoneImp(), c.used != nullptr) << input << " " << c.files[0];
    }
  }
}

// The bundled sample as a PK3, made by the build: its levels give the
// sample's golden files, with the entry each is read from named.
TEST(SampleArchive, GivesTheFilesOfTheSampleWad) {
  const std::filesystem::path pk3 = buildDir() / "sample.pk3";
  if (!std::filesystem::exists(pk3)) GTEST_SKIP() << "this build makes no sample.pk3";
  for (const SampleRun& run : sampleRuns()) {
    expectGoldenRun(run, readFile(pk3), "Reading maps/" + std::string(run.level) + ".wad\n\n");
  }
}

// Every level of Debian's Freedoom WADs, where installed, packed as
// maps/NAME.wad entries (deflated) beside a root WAD of the other lumps:
// the all-levels run writes byte for byte the files of the WAD's.
TEST(FreedoomArchives, GiveTheFilesOfTheirWads) {
  const std::vector<std::filesystem::path> wads = installedFreedoomWads();
  if (wads.empty()) GTEST_SKIP() << "the freedoom packages are not installed";
  for (const std::filesystem::path& path : wads) {
    const std::string name = path.filename().string();
    const std::string wad = readFile(path);
    const SplitWad split = splitLevels(wad);
    ZipBuilder archive;
    archive.entry("rest.wad", split.rest);
    for (const Lump& level : split.levels) archive.entry("maps/" + level.name + ".wad", level.data);
    TempDir fromWad, fromArchive;
    // Both inputs are called game.wad so that a name in the output cannot differ. The ZIP is
    // recognised although its extension says WAD.
    writeFile(fromWad / "game.wad", wad);
    writeFile(fromArchive / "game.wad", archive.build());
    RunResult byWad = runProgram(veskarPath(), {"game.wad", "/A"}, fromWad.path(), {}, false, 300);
    RunResult byArchive = runProgram(veskarPath(), {"game.wad", "/A"}, fromArchive.path(), {}, false, 300);
    EXPECT_EQ(byWad.status, 0) << name;
    EXPECT_EQ(byArchive.status, 0) << name << byArchive.console;
    // Each level is read from an entry and named once, so there are as many of these lines as
    // levels.
    EXPECT_EQ(linesStarting(byArchive.console, {"Reading "}).size(), split.levels.size()) << name;
    const Files expected = filesIn(fromWad, "game.wad");
    const Files got = filesIn(fromArchive, "game.wad");
    // Two files per level, .txt and .sum, and four for the whole run: thingdat.txt and the three
    // all-levels files. A WAD of 32 levels gives 68.
    EXPECT_EQ(expected.size(), split.levels.size() * 2 + 4) << name;
    // The files for the whole run can be equal only if both runs take the levels in the same
    // order: an archive's maps/ levels by name, a WAD's as they stand in it. count comes first
    // because at throws for a missing name.
    for (const auto& [file, bytes] : expected) {
      EXPECT_TRUE(got.count(file) && got.at(file) == bytes) << name << " " << file;
    }
  }
}

// The names the engines give an archive's entries: passed over, a top
// folder read as the root, the filters of the program's game after the root.
TEST(EngineNames, AsTheEnginesNameThem) {
  using veskar::MapFormat;
  // named lists the entries that are kept, so a stored name missing from it was passed over. Its
  // order counts as well: the root's entries come by name with case ignored, which puts a/b/x.txt
  // before a/MAPINFO.
  struct Case {
    const char* what;
    std::vector<std::string> stored;
    MapFormat format;
    std::string named;  // each entry as "stored>name", in the order taken
  } cases[] = {
      {"passed over", {"setup.EXE", "run.bat", "__MACOSX/._decorate.txt", "mod/__MACOSX/x", "decorate.txt", "maps/"},
       MapFormat::Doom, "decorate.txt>decorate.txt "},
      {"a top folder that holds the mod", {"mod/zscript.zs", "mod/maps/MAP01.wad", "mod/"}, MapFormat::Doom,
       "mod/maps/MAP01.wad>maps/MAP01.wad mod/zscript.zs>zscript.zs "},
      {"the folder of the first, when all lie below it", {"a/b/DECORATE", "a/b/x.txt"}, MapFormat::Doom,
       "a/b/DECORATE>DECORATE a/b/x.txt>x.txt "},
      {"else its top folder", {"a/b/x.txt", "a/MAPINFO"}, MapFormat::Doom, "a/b/x.txt>b/x.txt a/MAPINFO>MAPINFO "},
      {"a top folder without what a mod's root holds", {"mod/notes.txt", "mod/sub/mapinfo.txt"}, MapFormat::Doom,
       "mod/notes.txt>mod/notes.txt mod/sub/mapinfo.txt>mod/sub/mapinfo.txt "},
      {"an entry at the root", {"mod/maps/MAP01.wad", "readme.txt"}, MapFormat::Doom,
       "mod/maps/MAP01.wad>mod/maps/MAP01.wad readme.txt>readme.txt "},
      {"filters at the root: no top folder", {"filter/doom/MAPINFO", "filter/x"}, MapFormat::Doom,
       "filter/doom/MAPINFO>MAPINFO "},
      {"the program's filters after the root, in their order; another game's passed over",
       {"Filter/DOOM.ID.DOOM2/language.txt", "filter/game-doom/language.txt", "filter/heretic/decorate.txt",
        "language.txt", "zscript.zs"},
       MapFormat::Doom,
       "language.txt>language.txt zscript.zs>zscript.zs filter/game-doom/language.txt>language.txt "
       "Filter/DOOM.ID.DOOM2/language.txt>language.txt "},
      {"veskarhx's filters", {"filter/game-raven/x", "filter/doom/y", "filter/hexen.hexen/z"}, MapFormat::Hexen,
       "filter/game-raven/x>x filter/hexen.hexen/z>z "},
      {"a top folder over the filters", {"mod/filter/doom/decorate.txt", "mod/decorate.txt"}, MapFormat::Doom,
       "mod/decorate.txt>decorate.txt mod/filter/doom/decorate.txt>decorate.txt "},
  };
  for (const Case& c : cases) {
    std::string named;
    for (const veskar::NamedEntry& entry : veskar::engineNames(c.stored, c.format)) {
      // index leads back to the stored name, since the result can be shorter than its input and in
      // another order.
      named += c.stored[entry.index] + ">" + entry.name + " ";
    }
    EXPECT_EQ(named, c.named) << c.what;
  }
}

// A mod as its author keeps it: a folder, beside its own PK3, the PK3 zipped
// with its top folder and one holding the files at their places.
std::map<std::string, std::string> aMod(bool hexen) {
  // 0x0707 sets the three skill bits and, in the Hexen format, the bits of the three game modes; a
  // Doom-format thing needs just the 7.
  const auto thingOf = [hexen](int16_t type) {
    return hexen ? hexenThing(0, 0, 0, type, 0x0707) : doomThing(0, 0, 0, type, 7);
  };
  auto level = [&](const std::string& marker, int16_t type) {
    WadBuilder wad;
    // The second thing, 20500, is the number that the mod's own actor Lamp takes, so the actor
    // files have to be read to value it.
    wad.lump(marker).lump("THINGS", thingOf(type) + thingOf(20500)).behaviorIf(hexen);
    return wad.build();
  };
  // A filter used by the wrong program would show: Doom's changes T1, Hexen's changes T2, and
  // Heretic's defines Lamp again without its 7 health. decorate.txt holds nothing but an include,
  // so the file in actors/ has to be found through it.
  return {
      {"maps/MAP01.wad", level("MAP01", 3004)},
      {"maps/MAP02.wad", level("MAP02", 3001)},
      {"decorate.txt", "#include actors/monsters.txt\n"},
      {"actors/monsters.txt", "actor Lamp : Actor 20500\n{\n  Health 7\n  Monster\n}\n"},
      {"mapinfo.txt", "map MAP01 lookup \"T1\"\nmap MAP02 \"$T2\"\n"},
      {"language.txt", "[enu default]\nT1 = \"Root One\";\nT2 = \"Root Two\";\n"},
      {"filter/doom.id.doom2/language.txt", "[enu default]\nT1 = \"Doom Two's One\";\n"},
      {"filter/game-hexen/language.txt", "[enu default]\nT2 = \"Hexen's Two\";\n"},
      {"filter/game-heretic/decorate.txt", "actor Lamp : Actor 20500 { }\n"},
  };
}

class ModFolderTest : public ProgramTest {};

TEST_P(ModFolderTest, AFolderGivesWhatItsPk3Gives) {
  const auto mod = aMod(hexen());
  ZipBuilder plain, topped;
  for (const auto& [name, bytes] : mod) {
    plain.entry(name, bytes);
    topped.entry("mod/" + name, bytes);
  }
  // Neither entry may count. The second one also lies outside mod/, and must not keep mod/ from
  // being read as the root.
  topped.entry("mod/setup.exe", "MZ").entry("__MACOSX/mod/._decorate.txt", "junk");
  TempDir asFolder, asPk3, asTopped;
  for (const auto& [name, bytes] : mod) {
    // The folder itself is called mod.pk3, so all three runs get the same argument and their
    // output can be compared.
    std::filesystem::create_directories((asFolder / "mod.pk3" / name).parent_path());
    writeFile(asFolder / "mod.pk3" / name, bytes);
  }
  // If this file were read, a second actor would change the count of classes, and the console
  // would no longer match that of the PK3.
  std::filesystem::create_directories(asFolder / "mod.pk3" / ".git");
  writeFile(asFolder / "mod.pk3" / ".git" / "decorate.txt", "actor Hidden : Actor 20500 { }\n");
  writeFile(asPk3 / "mod.pk3", plain.build());
  writeFile(asTopped / "mod.pk3", topped.build());
  // The second mode runs in the same three directories, so the files "/A" left there are compared
  // once more along with the new ones.
  for (const char* mode : {"/A", "map02"}) {
    const RunResult folder = runProgram(GetParam().path(), {"mod.pk3", mode}, asFolder.path());
    const RunResult pk3 = runProgram(GetParam().path(), {"mod.pk3", mode}, asPk3.path());
    const RunResult zipped = runProgram(GetParam().path(), {"mod.pk3", mode}, asTopped.path());
    EXPECT_EQ(folder.status, 0) << folder.console;
    EXPECT_EQ(folder.console, pk3.console) << mode;
    EXPECT_EQ(zipped.status, 0) << zipped.console;
    // Entries are shown by their stored path, with mod/ in front, so this console is not compared
    // with the other two; the files still must be equal.
    EXPECT_NE(zipped.console.find("Reading mod/maps/MAP02.wad\n"), std::string::npos) << zipped.console;
    EXPECT_NE(folder.console.find("Actors: 1 classes defined, 1 thing types valued\n"), std::string::npos)
        << folder.console;
    const Files expected = filesIn(asPk3);
    EXPECT_EQ(filesIn(asTopped), expected) << mode;
    // The folder mod.pk3 is no regular file, so filesIn leaves it out and sees what the runs wrote
    // beside it.
    Files got = filesIn(asFolder);
    EXPECT_EQ(got, expected) << mode;
  }
  // The titles: the filter of the program's game takes the place of the root's LANGUAGE.
  const std::string csv = readFile(asFolder / "all-levels.csv");
  // Each program has one title from its filter and one from the root: veskar takes Doom's T1 and
  // the root's T2, veskarhx the root's T1 and Hexen's T2.
  EXPECT_NE(csv.find(hexen() ? ",Root One\r\n" : ",Doom Two's One\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(hexen() ? ",Hexen's Two\r\n" : ",Root Two\r\n"), std::string::npos) << csv;
  // From inside the folder, twice: the files a run writes there are no lumps
  // of the next run.
  const std::filesystem::path inside = asFolder / "mod.pk3";
  // Here the folder is input and working directory at once, so the first run leaves its reports at
  // the root of what the second one reads. A report taken for a lump could change the second
  // console or its files.
  const RunResult first = runProgram(GetParam().path(), {".", "/A"}, inside);
  const Files once = filesIn(inside);
  const RunResult second = runProgram(GetParam().path(), {".", "/A"}, inside);
  EXPECT_EQ(first.status, 0) << first.console;
  EXPECT_EQ(second.console, first.console);
  EXPECT_EQ(filesIn(inside), once);
  // Two runs that both missed the actor would also be equal, so this checks that it was read.
  EXPECT_NE(once.at("MAP02.txt").find("Lamp"), std::string::npos);
}

// A file of the folder that the run reads is an input: no output is written
// over it, and the refusal names it by the folder's path and its name.
TEST_P(ModFolderTest, NoOutputOverwritesAFileItReads) {
  // The level is called LANGUAGE, so its report would be LANGUAGE.txt, the very file from which
  // the run reads its strings.
  WadBuilder wad;
  wad.lump("LANGUAGE").lump("THINGS", thing(0, 0, 0, 3004, 7)).behaviorIf(hexen());
  std::filesystem::create_directories(dir / "maps");
  writeFile(dir / "maps" / "LANGUAGE.wad", wad.build());
  const std::string strings = "[enu]\nT = \"t\";\n";
  writeFile(dir / "LANGUAGE.txt", strings);
  const RunResult result = run({".", "/A"});
  const std::string level = "Level LANGUAGE\nReading maps/LANGUAGE.wad\nTHINGS Entry Found\nWriting data to LANGUAGE.txt\n"
                            "Output File Open Error: LANGUAGE.txt would overwrite ./LANGUAGE.txt\n\n";
  // Keeps the subtraction below from wrapping round when the console is shorter than expected.
  // Comparing the end of the console shows that the run stops at the refusal, with no summary or
  // WAD-wide file after it.
  ASSERT_GE(result.console.size(), level.size());
  EXPECT_EQ(result.console.substr(result.console.size() - level.size()), level);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(dir / "LANGUAGE.txt"), strings);
}

INSTANTIATE_TEST_SUITE_P(Programs, ModFolderTest, ::testing::ValuesIn(kPrograms), programName);

}  // namespace

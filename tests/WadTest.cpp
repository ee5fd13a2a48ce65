/*
 * Checks how a WAD's header and directory are read: the names listed, a level found by name or by
 * structure, and its format told as Doom, Hexen or UDMF. The tests build file images with
 * WadBuilder, some of them damaged on purpose by a false lump count, a cut end or bytes added
 * behind the directory. Apart from the header test, images go through helpers that keep one order
 * of steps: open a reader over the bytes, read the header, start a DirectoryWalk from it, then run
 * the function under test.
 */
#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "support/WadBuilder.h"
#include "wad/Wad.h"

using namespace veskartest;
using veskar::findLevelLumps;
using veskar::findLevelMarker;
using veskar::LevelFormat;
using veskar::DirectoryWalk;
using veskar::listLumpNames;
using veskar::MarkerRule;
using veskar::readWadHeader;

namespace {

// What a search by name gave. things is filled only after marker, so a test that has checked
// things may read both.
struct Lookup {
  std::optional<uint32_t> marker;
  std::optional<veskar::LevelLumps> things;
};

// Finds the marker first, because findLevelLumps works from the entry the walk then stands on. The
// index is taken before that second call, so it is the marker's own. Both fields stay empty when
// no marker matches; marker alone is set when the level has no lumps that count.
Lookup lookUp(const std::string& wadBytes, const std::string& storedLevelName) {
  veskar::ByteReader wad = memoryWad(wadBytes);
  DirectoryWalk walk(wad, readWadHeader(wad));
  Lookup result;
  if (findLevelMarker(walk, storedLevelName)) {
    result.marker = walk.index();
    result.things = findLevelLumps(walk, MarkerRule::Named);
  }
  return result;
}

std::string listing(const std::string& wadBytes) {
  Capture console;
  veskar::ByteReader wad = memoryWad(wadBytes);
  DirectoryWalk walk(wad, readWadHeader(wad));
  listLumpNames(walk, console.get());
  return console.text();
}

// The names of the entries the walk visits, and of those the levels found by
// their structure start at.
struct Walked {
  std::vector<std::string> names;
  std::vector<std::string> levels;
};

Walked walkOf(const std::string& wadBytes) {
  veskar::ByteReader wad = memoryWad(wadBytes);
  DirectoryWalk walk(wad, readWadHeader(wad));
  Walked walked;
  // The entry pointer is used again after findLevelLumps, so this loop relies on that call leaving
  // the walk's place and the entry's bytes as they were, even when it looks ahead into another
  // block.
  for (; const unsigned char* entry = walk.entry(); walk.next()) {
    walked.names.emplace_back(veskar::entryName(entry));
    if (findLevelLumps(walk, MarkerRule::Structure)) walked.levels.emplace_back(veskar::entryName(entry));
  }
  return walked;
}

// A level marker followed by `before` other lumps and then its THINGS lump.
std::string levelWithThingsAfter(int before) {
  // THINGS becomes entry number before + 1 after the marker: with 9 lumps between it is the 10th,
  // with 10 the 11th.
  WadBuilder wad;
  wad.lump("MAP01");
  for (int i = 0; i < before; ++i) wad.lump("LUMP" + std::to_string(i), "x");
  wad.lump("THINGS", "0123456789");
  return wad.build();
}

}  // namespace

TEST(WadHeader, DecodesLittleEndianAndReadsMissingBytesAsZero) {
  // The two values differ in all their bytes, so a swapped or misplaced byte shows.
  veskar::ByteReader full = memoryWad("IWAD" + le32(0x01020304) + le32(0xA0B0C0D0));
  veskar::WadHeader header = readWadHeader(full);
  EXPECT_EQ(header.lumpCount, 0x01020304u);
  EXPECT_EQ(header.directoryOffset, 0xA0B0C0D0u);  // above 2 GiB: unsigned

  // Six bytes hold the four-letter tag and half of the lump count: 05 01 gives 0x05 + 0x01 * 256 =
  // 0x0105, with the two upper bytes taken as zero. The directory offset is missing altogether and
  // reads as 0.
  veskar::ByteReader six = memoryWad(std::string("PWAD\x05\x01", 6));
  header = readWadHeader(six);
  EXPECT_EQ(header.lumpCount, 0x0105u);
  EXPECT_EQ(header.directoryOffset, 0u);

  veskar::ByteReader empty = memoryWad("");
  header = readWadHeader(empty);
  EXPECT_EQ(header.lumpCount, 0u);
}

TEST(ListLumpNames, PrintsEveryNameAsStoredInDirectoryOrder) {
  // The names cover the edges of the 8-byte field: an empty one still prints its line, FULLNAME
  // fills the field with no zero byte to end it, and AB ends at its zero byte although CD follows.
  // Lower case and bytes outside ASCII come out unchanged.
  std::string wad = WadBuilder()
                        .lump("MAP01")
                        .lump("things", "x")
                        .lump("")
                        .lump("FULLNAME")
                        .lump(std::string("AB\0CD", 5))
                        .lump("\xE9\x01z")
                        .build();
  EXPECT_EQ(listing(wad), "MAP01\nthings\n\nFULLNAME\nAB\n\xE9\x01z\n");
}

TEST(ListLumpNames, StopsAtTheFirstEntryThatIsCutShort) {
  std::string wad = WadBuilder().lump("ONE").lump("TWO").lump("THREE").lumpCount(4).build();
  EXPECT_EQ(listing(wad), "ONE\nTWO\nTHREE\n");
  // The directory stands last in the image, so dropping one byte leaves THREE with 15 of its 16
  // bytes, and the whole entry is left out.
  EXPECT_EQ(listing(wad.substr(0, wad.size() - 1)), "ONE\nTWO\n");
  EXPECT_EQ(listing(WadBuilder().lump("ONE").lumpCount(0).build()), "");
  // A claimed count of 2^32-1 costs no more than the entries the file holds.
  EXPECT_EQ(listing(WadBuilder().lump("ONE").lumpCount(0xFFFFFFFFu).build()), "ONE\n");
  // A directory past the end of the file lists nothing.
  EXPECT_EQ(listing(WadBuilder().lump("ONE").directoryOffset(0x7FFFFFF0u).build()), "");
}

TEST(ListLumpNames, WalksPastThirtyTwoThousandEntries) {
  WadBuilder builder;
  // 40000 is more than a signed 16-bit index can hold (32767), so a narrower counter would show up
  // here.
  for (int i = 0; i < 40000; ++i) builder.lump("L" + std::to_string(i));
  std::string names = listing(builder.build());
  EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 40000);
  // The line feeds on both sides make this match a whole line, not part of a longer name.
  EXPECT_NE(names.find("\nL39999\n"), std::string::npos);
}

TEST(FindLevelMarker, MatchesWholeNamesIgnoringTheCaseOfLetters) {
  // The level entry stands second, behind OTHER, so a match must report index 1. E9 and C9 differ
  // by 0x20, just as ASCII small and capital letters do, yet they must not match: case is ignored
  // for ASCII letters alone.
  struct Case {
    std::string entryName;
    std::string storedLevelName;
    bool found;
  } cases[] = {
      {"MAP04", "MAP04", true},   {"map04", "MAP04", true},     {"MaP04", "MAP04", true},
      {"MAP4", "MAP04", false},   {"MAP040", "MAP04", false},   {"LONGLEVE", "LONGLEVE", true},
      {"e3m7", "E3M7", true},     {"E3M7\xE9", "E3M7\xE9", true}, {"\xE9", "\xC9", false},
      {"MAP04", "/X", false},     {"/", "/", true},
  };
  for (const Case& c : cases) {
    Lookup result = lookUp(WadBuilder().lump("OTHER").lump(c.entryName).build(), c.storedLevelName);
    EXPECT_EQ(result.marker.has_value(), c.found) << c.entryName << " vs " << c.storedLevelName;
    if (c.found) {
      EXPECT_EQ(*result.marker, 1u);
    }
  }
}

TEST(FindLevelMarker, TakesTheFirstOfTwoEqualMarkers) {
  std::string wad = WadBuilder()
                        .lump("MAP01")
                        .lump("THINGS", std::string(10, 'a'))
                        .lump("MAP01")
                        .lump("THINGS", std::string(20, 'b'))
                        .build();
  // The two THINGS sizes, 10 and 20, tell which level was taken. The first one's data starts at
  // byte 12, right behind the 12-byte header, as the marker before it holds no data.
  Lookup result = lookUp(wad, "MAP01");
  // A failed ASSERT leaves the test, so the optionals below are not read while empty.
  ASSERT_TRUE(result.things);
  EXPECT_EQ(*result.marker, 0u);
  EXPECT_EQ(result.things->things.size, 10u);
  EXPECT_EQ(result.things->things.filePosition, 12u);
}

TEST(FindLevelMarker, FindsAMarkerBeyondEntryThirtyTwoThousand) {
  WadBuilder builder;
  for (int i = 0; i < 39000; ++i) builder.lump("L" + std::to_string(i));
  builder.lump("MAP01").lump("THINGS", "0123456789");
  // Entries after the level keep it away from the directory's end, so the search has to stop at
  // the match itself.
  for (int i = 0; i < 999; ++i) builder.lump("R" + std::to_string(i));
  Lookup result = lookUp(builder.build(), "MAP01");
  ASSERT_TRUE(result.marker);
  EXPECT_EQ(*result.marker, 39000u);
  EXPECT_TRUE(result.things);
}

TEST(FindLevelMarker, EndsAtTheLumpCountOrTheEndOfTheFile) {
  EXPECT_FALSE(lookUp(WadBuilder().lump("MAP01").lumpCount(0).build(), "MAP01").marker);
  // MAP01 is in the file at index 1, but a count of 1 admits index 0 alone.
  EXPECT_FALSE(lookUp(WadBuilder().lump("X").lump("MAP01").lumpCount(1).build(), "MAP01").marker);
  std::string cut = WadBuilder().lump("X").lump("MAP01").build();
  EXPECT_FALSE(lookUp(cut.substr(0, cut.size() - 1), "MAP01").marker);
}

TEST(FindThingsLump, LooksAtTheTenEntriesAfterTheMarker) {
  // The window is ten entries long: 9 lumps before THINGS make it the 10th entry, the last one
  // seen, and 10 push it out.
  struct Case {
    int lumpsBefore;
    bool found;
  } cases[] = {{0, true}, {8, true}, {9, true}, {10, false}};
  for (const Case& c : cases) {
    Lookup result = lookUp(levelWithThingsAfter(c.lumpsBefore), "MAP01");
    EXPECT_EQ(result.things.has_value(), c.found) << c.lumpsBefore;
  }
}

TEST(FindThingsLump, MatchesThingsInAnyCaseButOnlyTheWholeName) {
  for (const char* name : {"THINGS", "things", "Things"}) {
    EXPECT_TRUE(lookUp(WadBuilder().lump("MAP01").lump(name, "x").build(), "MAP01").things) << name;
  }
  // One letter too many at the end, one too few, and one too many in front: a comparison by prefix
  // or by part of the name would accept some of these.
  for (const char* name : {"THINGS1", "THING", "XTHINGS"}) {
    EXPECT_FALSE(lookUp(WadBuilder().lump("MAP01").lump(name, "x").build(), "MAP01").things) << name;
  }
}

TEST(FindThingsLump, TakesAnotherLevelsThingsWithinTheWindow) {
  std::string wad = WadBuilder()
                        .lump("MAP01")
                        .lump("LINEDEFS", "ab")
                        .lump("MAP02")
                        .lump("THINGS", "0123456789")
                        .build();
  Lookup result = lookUp(wad, "MAP01");
  ASSERT_TRUE(result.things);
  // 12 bytes of header and the 2 bytes of LINEDEFS put this THINGS lump at 14. It follows MAP02,
  // but the search from MAP01 does not stop at another marker on its way to THINGS.
  EXPECT_EQ(result.things->things.filePosition, 14u);
}

TEST(FindThingsLump, NeverReadsPastTheDirectorysLastEntry) {
  // The bytes after the directory would form a THINGS entry, but stand
  // outside the lump count.
  std::string wad = WadBuilder().lump("MAP01").lump("VERTEXES").build();
  // A complete 16-byte entry: file position 12, size 10, and the name padded to 8 bytes. A walk
  // that trusted the bytes instead of the count would take it.
  wad += le32(12) + le32(10) + std::string("THINGS\0\0", 8);
  EXPECT_FALSE(lookUp(wad, "MAP01").things);
  EXPECT_FALSE(lookUp(WadBuilder().lump("MAP01").build(), "MAP01").things);
  // A window cut short by the end of the file.
  std::string cut = WadBuilder().lump("MAP01").lump("THINGS", "0123456789").build();
  // Three bytes less leave 13 of the 16 bytes of the THINGS entry, which then does not count.
  EXPECT_FALSE(lookUp(cut.substr(0, cut.size() - 3), "MAP01").things);
}

TEST(FindThingsLump, TellsAHexenFormatLevelByItsBehaviorLump) {
  struct Case {
    std::vector<std::string> after;  // the entries after the marker
    bool hexen;
  } cases[] = {
      {{"THINGS", "LINEDEFS", "BEHAVIOR"}, true},
      {{"behavior", "THINGS"}, true},
      {{"THINGS", "A", "B", "C", "D", "E", "F", "G", "H", "I", "BEHAVIOR"}, true},  // the 11th
      {{"THINGS", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "BEHAVIOR"}, false},  // the 12th
      {{"THINGS", "LINEDEFS", "MAP02", "THINGS", "BEHAVIOR"}, false},  // another level's
      {{"THINGS", "LINEDEFS", "BEHAVIO"}, false},
      // The window ends where a UDMF level's lumps begin or end.
      {{"THINGS", "LINEDEFS", "MAP02", "TEXTMAP", "BEHAVIOR", "ENDMAP"}, false},
      {{"THINGS", "LINEDEFS", "ENDMAP", "BEHAVIOR"}, false},
      {{"THINGS", "LINEDEFS", "textmap", "BEHAVIOR"}, false},
  };
  for (const Case& c : cases) {
    WadBuilder wad;
    wad.lump("MAP01");
    // The lumps get the same ten bytes whatever their name, so the format can follow from names
    // and order alone.
    for (const std::string& name : c.after) wad.lump(name, "0123456789");
    Lookup result = lookUp(wad.build(), "MAP01");
    ASSERT_TRUE(result.things);
    EXPECT_EQ(result.things->format, c.hexen ? LevelFormat::Hexen : LevelFormat::Doom)
        << c.after.size() << " " << c.after.back();
  }
}

TEST(FindLevelLumps, AMarkerDirectlyFollowedByTextmapIsAUdmfLevel) {
  // BEHAVIOR is present here too, but TEXTMAP right after the marker decides first, so the level
  // is not taken for Hexen. The things field then describes the TEXTMAP lump, whose text is 6
  // bytes long.
  Lookup udmf = lookUp(WadBuilder().lump("MAP01").lump("TEXTMAP", "x = 1;").lump("BEHAVIOR").lump("ENDMAP").build(), "MAP01");
  ASSERT_TRUE(udmf.things);
  EXPECT_EQ(udmf.things->format, LevelFormat::Udmf);
  EXPECT_EQ(udmf.things->things.size, 6u);
  // TEXTMAP later in the window is no UDMF level; THINGS after it is found.
  Lookup later = lookUp(WadBuilder().lump("MAP01").lump("X").lump("TEXTMAP").lump("THINGS", "t").build(), "MAP01");
  ASSERT_TRUE(later.things);
  EXPECT_EQ(later.things->format, LevelFormat::Doom);
}

TEST(DirectoryWalk, VisitsWhatTheFileHoldsWhateverTheCount) {
  // A hostile count reads no more entries than the file holds.
  EXPECT_EQ(walkOf(WadBuilder().lump("ONE").lump("TWO").lumpCount(0xFFFFFFFFu).build()).names.size(), 2u);
  // An entry cut short by the end of the file ends the directory.
  std::string wad = WadBuilder().lump("ONE").lump("TWO").build();
  EXPECT_EQ(walkOf(wad.substr(0, wad.size() - 1)).names.size(), 1u);
  // Across the blocks it is read in.
  WadBuilder many;
  // Empty and one-byte lumps take turns, so neighbouring entries differ in size as well as in
  // name.
  for (int i = 0; i < 9000; ++i) many.lump("L" + std::to_string(i), i % 2 ? "x" : "");
  const Walked walked = walkOf(many.build());
  ASSERT_EQ(walked.names.size(), 9000u);
  EXPECT_EQ(walked.names[8999], "L8999");
  // Index 4097 lies just inside the second block of 4096 entries, and 8999 above is the last
  // entry, in the third.
  EXPECT_EQ(walked.names[4097], "L4097");
}

TEST(DirectoryWalk, SeesALevelsWindowAcrossTheBlocksItReads) {
  // Markers at every position around the end of the first block of 4096
  // entries: the THINGS lump and BEHAVIOR after each are in view.
  for (int before = 4080; before < 4100; ++before) {
    WadBuilder builder;
    for (int i = 0; i < before; ++i) builder.lump("L" + std::to_string(i));
    builder.lump("MAP01");
    for (int i = 0; i < 9; ++i) builder.lump("A" + std::to_string(i));
    builder.lump("THINGS", "0123456789").lump("BEHAVIOR");
    Lookup result = lookUp(builder.build(), "MAP01");
    ASSERT_TRUE(result.things) << before;
    EXPECT_EQ(*result.marker, static_cast<uint32_t>(before));
    EXPECT_EQ(result.things->format, LevelFormat::Hexen) << before;
  }
}

TEST(DirectoryWalk, FindsLevelsByTheirStructure) {
  // A level is an entry directly followed by THINGS or TEXTMAP, whatever its
  // name; THINGS further on makes no level of it.
  std::string wad = WadBuilder()
                        .lump("START")
                        .lump("E1M1")
                        .lump("THINGS", "0123456789")
                        .lump("odd")
                        .lump("textmap", "")
                        .lump("ENDMAP")
                        .lump("MAP09")
                        .lump("LINEDEFS")
                        .lump("THINGS", "0123456789")
                        .lump("THINGS", "0123456789")
                        .build();
  // MAP09 is left out because LINEDEFS comes between it and THINGS, though a search by name would
  // accept it. LINEDEFS and the first of the two last THINGS lumps count, since a THINGS lump
  // follows each directly. The final entry has nothing after it.
  EXPECT_EQ(walkOf(wad).levels, (std::vector<std::string>{"E1M1", "odd", "LINEDEFS", "THINGS"}));
}

// "/A": every level of a WAD in one run gives each level's files as a
// one-level run does, one listing of them all, and the WAD-wide files.
#include <sstream>

#include "io/Ascii.h"
#include "report/LevelStore.h"
#include "support/Programs.h"
#include "support/WadBuilder.h"

using namespace veskartest;

namespace {

// Each numbered line gives a thing's type, then its health, armor, ammo and points: a Zombieman
// counts 50 ammo for 20 points, which the CSV test below expects as 50 / 20 = 2.50 ammo per point.
// A Stimpack has health but no points, so a group with nothing else has no ratios.
const std::string kDefinitions =
    "Zombieman\n3004 0 0 50 20\nImp\n3001 0 0 0 60\nStimpack\n2011 10 0 0 0\n*Start\n1 0 0 0 0\n!\n";

// std::getline gives no empty line after the last newline, so "a\nb\n" makes two lines and the
// size checks below count rows without allowing for the end.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The CSV's rows end with CR LF; dropping the CR lets the tests compare the last column
    // without it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> split(const std::string& line, char separator) {
  // Starting with one empty field keeps out.back() valid from the first character and makes n
  // separators give n + 1 fields: "a,,b" gives three. Quotes have no meaning here, so a row with a
  // quoted comma must be compared whole.
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == separator) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// The words of a summary's data line, after its level column.
std::vector<std::string> summaryValues(const std::string& dataLine) {
  std::vector<std::string> words;
  // The level column is taken as six characters, as in "MAP01 1+2", so longer level names do not
  // fit this helper, and substr throws when the line is shorter than that. Three groups of eight
  // words give 24.
  std::istringstream in(dataLine.substr(6));
  for (std::string word; in >> word;) words.push_back(word);
  return words;  // per group: label, points, health, armor, ammo, three ratios
}

class AllLevelsTest : public ProgramTest {
 protected:
  void SetUp() override { writeFile(dir / "veskar3x.dat", kDefinitions); }

  // The things differ in how they count: a Zombieman on every skill (flags 7), an Imp without the
  // easiest skills (6), a Stimpack with the Doom format's multiplayer-only bit 0x10 added to 7,
  // and type 777, which kDefinitions does not name. base moves two of them, so levels built with
  // 10, 20 and 30 differ.
  std::string doomLevel(int16_t base) const {
    return doomThing(base, 1, 0, 3004, 7) + doomThing(2, base, 90, 3001, 6) + doomThing(3, 3, 0, 2011, 0x17) +
           doomThing(4, 4, 0, 777, 1);
  }
  // 0x0107 sets the three skill bits and the Hexen format's single-player bit; 0x0004 sets one
  // skill bit and no game-mode bit.
  std::string hexenLevel() const {
    return hexenThing(1, 2, 0, 3004, 0x0107) + hexenThing(5, 6, 0, 3001, 0x0004);
  }
  // Levels of every format: Doom, UDMF, Hexen (with BEHAVIOR), and one more
  // Doom-format level whose marker has a lower-case name.
  std::string mixedWad() const {
    // BEHAVIOR after THINGS makes MAP03 a Hexen-format level, and DEMO1 behind it must not be
    // taken for one. In MAP02, substr(19) drops as many characters as namespace = "doom"; has, and
    // the zdoom statement takes their place. e1m1 comes last, so both its place and its stored
    // spelling show in the output.
    return WadBuilder()
        .lump("MAP01")
        .lump("THINGS", doomLevel(10))
        .lump("LINEDEFS", "x")
        .lump("MAP02")
        // A namespace of any game: both programs read it.
        .lump("TEXTMAP", "namespace = \"zdoom\";" + textmapOf(doomLevel(20), false).substr(19))
        .lump("ENDMAP")
        .lump("MAP03")
        .lump("THINGS", hexenLevel())
        .lump("BEHAVIOR", "ACS")
        .lump("DEMO1", "not a level")
        .lump("e1m1")
        .lump("THINGS", doomLevel(30))
        .build();
  }

  // Each level's one-level run in a directory of its own, against the "/A"
  // run here.
  void expectSameAsOneLevelRuns(const std::vector<std::string>& analysed, const std::string& wadName,
                                const std::string& definitions) {
    // Collects the one-level listings in the order of analysed, which must therefore be the order
    // of the WAD. A failed ASSERT ends this helper and not the test that called it.
    std::string listings;
    for (const std::string& level : analysed) {
      // A directory per level keeps one run's thingdat.txt from replacing another's, and holds no
      // "/A" output that could be compared with itself.
      TempDir single;
      std::filesystem::copy_file(dir / wadName, single / wadName);
      writeFile(single / "veskar3x.dat", definitions);
      RunResult result = run(single, {wadName, level});
      ASSERT_EQ(result.status, 0) << level;
      // A one-level run names its files by the upper-cased level, so those of e1m1 are read from
      // E1M1.txt and E1M1.sum. Both spellings have the same length, so putting the stored one back
      // moves no column.
      const std::string stem = veskar::upperCased(level);
      EXPECT_EQ(readFile(dir / (level + ".txt")), replaced(readFile(single / (stem + ".txt")), stem, level)) << level;
      EXPECT_EQ(readFile(dir / (level + ".sum")), replaced(readFile(single / (stem + ".sum")), stem, level)) << level;
      listings += replaced(readFile(single / "thingdat.txt"), stem, level);
    }
    // The all-levels listing is exactly the one-level listings joined, with no heading or
    // separator between them.
    EXPECT_EQ(readFile(dir / "thingdat.txt"), listings);
    // all-levels.sum holds each level's data line; the CSV agrees with it.
    std::vector<std::string> sum = lines(readFile(dir / "all-levels.sum"));
    std::vector<std::string> csv = lines(readFile(dir / "all-levels.csv"));
    // The summary has a heading and one line per level, the CSV a heading and three rows per
    // level, one for each skill group: four levels give 5 and 13 lines. Both checks end the helper
    // on failure, because the indexes below rely on them.
    ASSERT_EQ(sum.size(), analysed.size() + 1);
    ASSERT_EQ(csv.size(), 3 * analysed.size() + 1);
    EXPECT_EQ(sum[0], lines(readFile(dir / (analysed[0] + ".sum")))[0]);
    EXPECT_EQ(csv[0],
              "level,format,group,things,health,armor,ammo,points,health_per_point,armor_per_point,ammo_per_point,"
              "monsters,game,title");
    for (std::size_t i = 0; i < analysed.size(); ++i) {
      const std::string dataLine = lines(readFile(dir / (analysed[i] + ".sum")))[1];
      EXPECT_EQ(sum[i + 1], dataLine);
      std::vector<std::string> values = summaryValues(dataLine);
      const std::string report = readFile(dir / (analysed[i] + ".txt"));
      for (int group = 0; group < 3; ++group) {
        // Level i's rows start at 1 + 3 * i, so group 1 of the third level is csv[1 + 6 + 1] =
        // csv[8].
        std::vector<std::string> row = split(csv[1 + 3 * i + static_cast<std::size_t>(group)], ',');
        // Fourteen fields match the heading. split does not read quotes, so a title with a comma
        // in it would fail here.
        ASSERT_EQ(row.size(), 14u);
        EXPECT_EQ(row[12], "single");
        // Monsters are part of the things counted, so their number may equal that of the things
        // but not exceed it.
        EXPECT_LE(std::stoull(row[11]), std::stoull(row[3]));
        EXPECT_EQ(row[0], analysed[i]);
        static const char* const kGroups[] = {"1+2", "3", "4"};
        static const char* const kLabels[] = {"1+2 ", " 3  ", " 4  "};
        EXPECT_EQ(row[2], kGroups[group]);
        // Group 2, for example, starts at word 16. From there v[1] is the points, v[2] to v[4] are
        // the sums and v[5] to v[7] the ratios.
        const std::string* v = &values[static_cast<std::size_t>(group) * 8];
        // A group without points is known by the report's text, such as "1+2   No points". The CSV
        // then writes 0 points and leaves the three ratios empty, so the summary's words for them
        // are not compared.
        const bool noPoints = report.find(std::string(kLabels[group]) + "  No points") != std::string::npos;
        EXPECT_EQ(row[7], noPoints ? "0" : v[1]) << analysed[i] << " points";
        EXPECT_EQ(row[4], v[2]);
        EXPECT_EQ(row[5], v[3]);
        EXPECT_EQ(row[6], v[4]);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(row[8 + r], noPoints ? "" : v[5 + r]) << analysed[i];
      }
    }
  }

  // Hides ProgramTest's run, which takes no directory, so each test of this class says where its
  // run takes place.
  RunResult run(const TempDir& where, const std::vector<std::string>& arguments) {
    return runProgram(GetParam().path(), arguments, where.path());
  }
  // A one-level run shows the upper-cased name; an all-levels run the name
  // as stored.
  static std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // at moves past the new text, so replacing MAP01 by MAP01 comes to an end and nothing put in
    // is replaced again. from must not be empty, since an empty string is found at every position.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
  }
};

TEST_P(AllLevelsTest, EveryLevelAsItsOneLevelRunGivesIt) {
  writeFile(dir / "mixed.wad", mixedWad());
  // The switch is given in lower case here and as "/A" and "/All" in other tests.
  RunResult result = run(dir, {"mixed.wad", "/a"});
  const bool hexen = GetParam().hexen;
  // veskarhx skips the Doom-format levels, which no Hexen game plays;
  // veskar reads a Doom game's levels in either binary format.
  std::vector<std::string> analysed = hexen ? std::vector<std::string>{"MAP02", "MAP03"}
                                            : std::vector<std::string>{"MAP01", "MAP02", "MAP03", "e1m1"};
  std::string expected = kBannerLine + "Opened file: mixed.wad\n\n";
  for (const char* level : {"MAP01", "MAP02", "MAP03", "e1m1"}) {
    // A level is announced, and the lump with its things named, before its format is refused.
    expected += std::string("Level ") + level + "\n" +
                (std::string(level) == "MAP02" ? "TEXTMAP Entry Found\n" : "THINGS Entry Found\n");
    if (hexen && std::string(level) != "MAP02" && std::string(level) != "MAP03") {
      expected += std::string(level) + " is in the Doom map format: use VESKAR\n\n";
      continue;
    }
    expected += std::string("Writing data to ") + level + ".txt\nWriting data to " + level + ".sum\n";
  }
  expected += "Writing data to all-levels.sum\nWriting data to all-levels.csv\nWriting data to all-levels.html\n";
  EXPECT_EQ(result.console, expected);
  // One skipped level is enough for status 1, although the files of the others are written.
  EXPECT_EQ(result.status, hexen ? 1 : 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "MAP03.txt"));
  EXPECT_EQ(std::filesystem::exists(dir / "MAP01.txt"), !hexen);
  expectSameAsOneLevelRuns(analysed, "mixed.wad", kDefinitions);
  // The format column.
  std::vector<std::string> csv = lines(readFile(dir / "all-levels.csv"));
  // Rows 1, 4 and 7 are the first rows of the first, second and third analysed level. For veskarhx
  // the first of them is MAP02, so the same row shows another format.
  EXPECT_EQ(split(csv[1], ',')[1], hexen ? "udmf" : "doom");
  EXPECT_EQ(split(csv[4], ',')[1], hexen ? "hexen" : "udmf");
  if (!hexen) {
    EXPECT_EQ(split(csv[7], ',')[1], "hexen");
  }
}

TEST_P(AllLevelsTest, EveryFreedoomLevel) {
  const std::filesystem::path wad = "/usr/share/games/doom/freedoom2.wad";
  if (!std::filesystem::exists(wad)) GTEST_SKIP() << "the freedoom package is not installed";
  std::filesystem::copy_file(wad, dir / "freedoom2.wad");
  const std::string definitions = readFile(sourceDir() / "data" / "doom" / "veskar3x.dat");
  // Replaces the small definitions of SetUp with Doom's own, which the one-level runs below are
  // given as well.
  writeFile(dir / "veskar3x.dat", definitions);
  RunResult result = run(dir, {"freedoom2.wad", "/A"});
  std::vector<std::string> levels;
  for (int map = 1; map <= 32; ++map) levels.push_back((map < 10 ? "MAP0" : "MAP") + std::to_string(map));
  if (GetParam().hexen) {
    // Every level of both Freedoom WADs is in the Doom map format: each is
    // refused, and nothing is written.
    std::string expected = kBannerLine + "Opened file: freedoom2.wad\n\n";
    for (const std::string& level : levels) {
      expected += "Level " + level + "\nTHINGS Entry Found\n" + level + " is in the Doom map format: use VESKAR\n\n";
    }
    EXPECT_EQ(result.console, expected);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"freedoom2.wad", "veskar3x.dat"}));
    std::filesystem::copy_file(wad.parent_path() / "freedoom1.wad", dir / "freedoom1.wad");
    RunResult first = run(dir, {"freedoom1.wad", "/A"});
    EXPECT_EQ(first.status, 1);
    std::size_t refused = 0;
    // Moving one byte past each match finds the next one; the 36 expected below are four episodes
    // of nine levels.
    for (std::size_t at = 0; (at = first.console.find(" is in the Doom map format: use VESKAR", at)) != std::string::npos; ++at) {
      ++refused;
    }
    EXPECT_EQ(refused, 36u) << first.console;
    EXPECT_EQ(first.console.find("Writing data"), std::string::npos);
    return;
  }
  EXPECT_EQ(result.status, 0);
  expectSameAsOneLevelRuns(levels, "freedoom2.wad", definitions);
}

// Freedoom's DEHACKED lump holds texts and frames and changes no thing: the
// files are those of the same WAD without it.
TEST_P(AllLevelsTest, FreedoomsPatchChangesNoThing) {
  const std::filesystem::path wads = "/usr/share/games/doom";
  if (!std::filesystem::exists(wads / "freedoom2.wad") || GetParam().hexen) {
    GTEST_SKIP() << "freedoom's WADs are for veskar";
  }
  for (const char* name : {"freedoom1.wad", "freedoom2.wad"}) {
    TempDir with, without;
    std::string bytes = readFile(wads / name);
    writeFile(with / "f.wad", bytes);
    // A WAD's directory normally follows its lumps, so the last DEHACKED in the file is the name
    // in the directory and not text inside a lump.
    const std::size_t at = bytes.rfind(std::string("DEHACKED", 8));
    ASSERT_NE(at, std::string::npos) << name;
    // Turns the name into DEHACKEX, so no lump is called DEHACKED any more while every size and
    // offset stays as it was.
    bytes[at + 7] = 'X';
    writeFile(without / "f.wad", bytes);
    RunResult a = run(with, {"f.wad", "/A"});
    RunResult b = run(without, {"f.wad", "/A"});
    EXPECT_EQ(a.status, 0) << name;
    // Equal consoles also mean that the run with the patch reports no revalued thing types.
    EXPECT_EQ(a.console, b.console) << name;
    ASSERT_EQ(with.fileNames(), without.fileNames()) << name;
    // Its BEX strings title the levels: the CSV's last column and the page.
    for (const std::string& file : with.fileNames()) {
      if (file == "f.wad" || file == "all-levels.html") continue;
      std::string patched = readFile(with / file), plain = readFile(without / file);
      if (file == "all-levels.csv") {
        for (std::string* csv : {&patched, &plain}) {
          std::string untitled;
          // Cuts the last field: a row that ends in ",single,Hydroelectric Plant" is compared up
          // to "single".
          for (const std::string& line : lines(*csv)) untitled += line.substr(0, line.rfind(',')) + "\n";
          *csv = untitled;
        }
      }
      EXPECT_EQ(patched, plain) << name << " " << file;
    }
    if (std::string(name) == "freedoom2.wad") {
      // The comparison above would also hold if the patch were not read at all; this title shows
      // that it was, and the line end ties it to the last column.
      EXPECT_NE(readFile(with / "all-levels.csv").find(",single,Hydroelectric Plant\r\n"), std::string::npos);
    }
  }
}

TEST_P(AllLevelsTest, NoLevelAtAll) {
  // None of these makes a level: a lump that belongs to none, a name that merely starts with
  // THINGS, and a marker with no lump after it.
  writeFile(dir / "none.wad", WadBuilder().lump("PLAYPAL", "x").lump("THINGS2").lump("MAP01").build());
  RunResult result = run(dir, {"none.wad", "/All"});
  EXPECT_EQ(result.console, kBannerLine + "Opened file: none.wad\n\nNo levels found in none.wad\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"none.wad", "veskar3x.dat"}));
}

TEST_P(AllLevelsTest, EveryLevelSkipped) {
  // The one level has a thing without a type, so it is skipped with an error. With nothing
  // analysed, the listing and the WAD-wide files are not made either.
  writeFile(dir / "bad.wad", WadBuilder().lump("MAP01").lump("TEXTMAP", "thing { x = 1; }").build());
  RunResult result = run(dir, {"bad.wad", "/a"});
  EXPECT_EQ(result.console, kBannerLine +
                                "Opened file: bad.wad\n\nLevel MAP01\nTEXTMAP Entry Found\n"
                                "TEXTMAP error in MAP01 at line 1: a thing without type\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"bad.wad", "veskar3x.dat"}));
}

TEST_P(AllLevelsTest, DuplicateNamesAndNamesThatCannotBeFileNames) {
  // The two MAP01 levels hold different things, a Zombieman and two Imps, so their output can be
  // told apart. The third name has a slash, which becomes an underscore in file names, and a
  // comma, which makes the CSV quote it.
  writeFile(dir / "odd.wad", WadBuilder()
                                 .lump("MAP01")
                                 .lump("THINGS", thing(1, 1, 0, 3004, 7))
                                 .behaviorIf(hexen())
                                 .lump("MAP01")
                                 .lump("THINGS", thing(2, 2, 0, 3001, 7) + thing(3, 3, 0, 3001, 7))
                                 .behaviorIf(hexen())
                                 .lump("A/B,C")
                                 .lump("THINGS", thing(4, 4, 0, 2011, 7))
                                 .behaviorIf(hexen())
                                 .build());
  RunResult result = run(dir, {"odd.wad", "/A"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.console.find("Level A/B,C\nTHINGS Entry Found\nWriting data to A_B,C.txt\n"), std::string::npos);
  // The second MAP01's files replace the first's; the WAD-wide files hold both.
  EXPECT_NE(readFile(dir / "MAP01.txt").find("Imp"), std::string::npos);
  std::vector<std::string> sum = lines(readFile(dir / "all-levels.sum"));
  ASSERT_EQ(sum.size(), 4u);
  EXPECT_EQ(sum[1].substr(0, 9), "MAP01 1+2");
  EXPECT_EQ(sum[2].substr(0, 9), "MAP01 1+2");
  // The first level has 20 points and the second 2 * 60 = 120, so each keeps a line of its own
  // although they share a name.
  EXPECT_NE(sum[1], sum[2]);
  EXPECT_EQ(sum[3].substr(0, 10), "A/B,C 1+2 ");
  std::vector<std::string> csv = lines(readFile(dir / "all-levels.csv"));
  ASSERT_EQ(csv.size(), 10u);
  // csv[7] is 1 + 3 * 2, the first row of the third level. Its Stimpack gives 1 thing, 10 health
  // and no points, so the three ratios are empty, as is the title.
  EXPECT_EQ(csv[7], "\"A/B,C\"," + std::string(GetParam().hexen ? "hexen" : "doom") + ",1+2,1,10,0,0,0,,,,0,single,");
  EXPECT_TRUE(std::filesystem::exists(dir / "A_B,C.sum"));
}

TEST_P(AllLevelsTest, WadWideFilesAreCheckedLikeEveryOutput) {
  const std::string one = WadBuilder().lump("MAP01").lump("THINGS", thing(1, 1, 0, 3004, 7)).behaviorIf(hexen()).build();
  writeFile(dir / "one.wad", one);
#ifdef _WIN32
  std::filesystem::create_hard_link(dir / "one.wad", dir / "all-levels.csv");  // no symbolic links there
#else
  std::filesystem::create_symlink("one.wad", dir / "all-levels.csv");
#endif
  // The summary is written first; then the CSV is refused because its name leads to the input, and
  // the page is not tried.
  RunResult refused = run(dir, {"one.wad", "/A"});
  EXPECT_EQ(refused.console.substr(refused.console.find("Writing data to all-levels.sum")),
            "Writing data to all-levels.sum\nWriting data to all-levels.csv\n"
            "Output File Open Error: all-levels.csv would overwrite one.wad\n\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(readFile(dir / "one.wad"), one);

  // remove takes away the link and not the WAD it leads to. The first run's summary must go as
  // well, so that a directory can take its name and make opening it fail.
  std::filesystem::remove(dir / "all-levels.csv");
  std::filesystem::remove(dir / "all-levels.sum");
  std::filesystem::create_directory(dir / "all-levels.sum");
  RunResult cannotOpen = run(dir, {"one.wad", "/A"});
  EXPECT_EQ(cannotOpen.console.substr(cannotOpen.console.find("Writing data to all-levels.sum")),
            "Writing data to all-levels.sum\nOutput File Open Error: all-levels.sum\n\n");
  EXPECT_EQ(cannotOpen.status, 1);
}

// The CSV read back by a standard CSV reader.
// The packed rows read back as they were put: sums of every size and sign,
// names of every length, across the store's 64 KiB blocks (3,000 rows).
TEST(LevelStore, RowsReadBackAsTheyWerePut) {
  // The values stand at the edges of small ranges, -64 to 63 and -128 to 127, at the lowest 32-bit
  // value, and at plus and minus 2^62, whose negation still fits in 64 bits.
  const veskar::Sum sums[] = {0, 1, -1, -25, 63, -64, 64, 127, -128, 1000000, -2147483648LL,
                              static_cast<veskar::Sum>(1) << 62, -(static_cast<veskar::Sum>(1) << 62)};
  // Builds row i from i alone, so the reader below can make the expected row again instead of
  // keeping 3,000 of them.
  auto rowOf = [&](int i) {
    veskar::LevelRow row;
    // Lengths run from 1 to 64 and then start again: i = 63 gives 64 characters, i = 64 gives one.
    row.setName(std::string(static_cast<std::size_t>(1 + i % 64), static_cast<char>('A' + i % 26)));
    row.setTitle(i % 3 ? "Title " + std::to_string(i) : "");
    row.format = i % 2 ? "udmf" : "hexen";
    for (int group = 0; group < veskar::kSkillGroups; ++group) {
      row.things[group] = static_cast<uint64_t>(i * 7 + group);
      row.monsters[group] = static_cast<uint64_t>(i + group);
      veskar::GroupTotals& totals = row.totals.groups[static_cast<std::size_t>(group)];
      // The offsets differ, so one row mixes sizes and signs. With 13 sums, i = 10 and group 0
      // give health -2147483648, armor 2^62, ammo 127 (20 % 13 = 7) and points 1 (15 % 13 = 2,
      // negated).
      totals.health = sums[(i + group) % std::size(sums)];
      totals.armor = sums[(i + 3 * group + 1) % std::size(sums)];
      totals.ammo = sums[(2 * i + group) % std::size(sums)];
      totals.points = -sums[(i + 5) % std::size(sums)];
    }
    return row;
  };
  veskar::LevelStore store;
  constexpr int kRows = 3000;
  for (int i = 0; i < kRows; ++i) store.add(rowOf(i));
  int i = 0;
  store.forEach([&](const veskar::LevelRow& row) {
    // i advances before the checks, so a failure prints the row's index plus one. A failed ASSERT
    // ends this call of the lambda and not the test, which still reaches the row count at the end.
    const veskar::LevelRow put = rowOf(i++);
    ASSERT_EQ(row.levelName(), put.levelName()) << i;
    ASSERT_EQ(row.levelTitle(), put.levelTitle()) << i;
    ASSERT_STREQ(row.format, put.format) << i;
    for (int group = 0; group < veskar::kSkillGroups; ++group) {
      ASSERT_EQ(row.things[group], put.things[group]) << i;
      ASSERT_EQ(row.monsters[group], put.monsters[group]) << i;
      const auto& got = row.totals.groups[static_cast<std::size_t>(group)];
      const auto& want = put.totals.groups[static_cast<std::size_t>(group)];
      ASSERT_TRUE(got.health == want.health && got.armor == want.armor && got.ammo == want.ammo &&
                  got.points == want.points)
          << i << " group " << group;
    }
  });
  EXPECT_EQ(i, kRows);
}

TEST(AllLevelsCsv, ReadsBackWithPythonsCsvModule) {
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  TempDir dir;
  writeFile(dir / "veskar3x.dat", kDefinitions);
  // The second name holds both a quote and a comma, so the CSV has to quote the field and double
  // the quote inside it.
  writeFile(dir / "q.wad", WadBuilder()
                               .lump("MAP01")
                               .lump("THINGS", doomThing(1, 1, 0, 3004, 7))
                               .lump("A\"B,C")
                               .lump("TEXTMAP", "thing { type = 2011; skill1 = true; single = true; }")
                               .build());
  ASSERT_EQ(runProgram(veskarPath(), {"q.wad", "/A"}, dir.path()).status, 0);
  // An assert that fails makes Python exit with a non-zero status and print the row, which the
  // check below shows. newline='' leaves the CR LF row ends to the csv module. Two levels give 1 +
  // 2 * 3 = 7 rows.
  const std::string script =
      "import csv, sys\n"
      "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
      "assert rows[0] == ['level','format','group','things','health','armor','ammo','points',"
      "'health_per_point','armor_per_point','ammo_per_point','monsters','game','title'], rows[0]\n"
      "assert len(rows) == 7, len(rows)\n"
      "assert [r[0] for r in rows[1:]] == ['MAP01'] * 3 + ['A\"B,C'] * 3\n"
      "assert [r[2] for r in rows[1:]] == ['1+2', '3', '4'] * 2\n"
      "assert rows[1][3:] == ['1', '0', '0', '50', '20', '0.00', '0.00', '2.50', '1', 'single', ''], rows[1]\n"
      "assert rows[4][1:] == ['udmf', '1+2', '1', '10', '0', '0', '0', '', '', '', '0', 'single', ''], rows[4]\n"
      "assert all(len(r) == 14 for r in rows)\n";
  writeFile(dir / "check.py", script);
  RunResult checked = runProgram("/usr/bin/env", {"python3", "check.py", "all-levels.csv"}, dir.path());
  EXPECT_EQ(checked.status, 0) << checked.console;
  // Every row ends with CR LF, the last included.
  const std::string bytes = readFile(dir / "all-levels.csv");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // A row that ended in a bare LF would make the two counts differ.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
}

// Runs each TEST_P of this suite once for every entry of kPrograms; the plain TESTs above are
// outside it.
INSTANTIATE_TEST_SUITE_P(Programs, AllLevelsTest, ::testing::ValuesIn(kPrograms), programName);

}  // namespace

namespace {

class AllLevelsNamesTest : public ProgramTest {};

// A level whose report would be thingdat.txt, in any case, is skipped with
// its message; the levels after it are analysed.
TEST_P(AllLevelsNamesTest, ALevelNamedThingdatIsSkipped) {
  // This fixture has no SetUp of its own, unlike AllLevelsTest, so the test writes the definitions
  // itself.
  writeFile(dir / "veskar3x.dat", kDefinitions);
  WadBuilder wad;
  for (const char* name : {"MAP01", "thingdat", "ThingDat", "MAP02"}) {
    wad.lump(name).lump("THINGS", thing(1, 1, 0, 3004, 7)).behaviorIf(hexen());
  }
  writeFile(dir / "names.wad", wad.build());
  RunResult result = run({"names.wad", "/A"});
  std::string expected = kBannerLine + "Opened file: names.wad\n\n";
  for (const char* name : {"MAP01", "thingdat", "ThingDat", "MAP02"}) {
    expected += std::string("Level ") + name + "\n";
    if (std::string(name).rfind("MAP", 0) == 0) {
      expected += std::string("THINGS Entry Found\nWriting data to ") + name + ".txt\nWriting data to " + name + ".sum\n";
    } else {
      // The name is refused before the level's things are looked for, so no "Entry Found" line
      // comes between.
      expected += std::string("Level ") + name + " skipped: its report would overwrite thingdat.txt\n\n";
    }
  }
  expected += "Writing data to all-levels.sum\nWriting data to all-levels.csv\nWriting data to all-levels.html\n";
  EXPECT_EQ(result.console, expected);
  EXPECT_EQ(result.status, 1);
  // A heading and two levels: the skipped ones leave no line here, though they do make the status
  // 1.
  EXPECT_EQ(lines(readFile(dir / "all-levels.sum")).size(), 3u);
  // The listing holds the two analysed levels, never a report.
  const std::string listing = readFile(dir / "thingdat.txt");
  EXPECT_EQ(listing.find("Detailed Thing List"), std::string::npos);
  EXPECT_NE(listing.find("Level: MAP02"), std::string::npos);
  EXPECT_EQ(dir.fileNames(), (std::vector<std::string>{"MAP01.sum", "MAP01.txt", "MAP02.sum", "MAP02.txt",
                                                        "all-levels.csv", "all-levels.html", "all-levels.sum",
                                                        "names.wad", "thingdat.txt", "veskar3x.dat"}));
}

// The Hexen-format window ends where a UDMF level's lumps begin: a small
// Doom-format level before a UDMF level with BEHAVIOR is no Hexen level.
TEST(LevelWindow, EndsAtTheNextUdmfLevel) {
  TempDir dir;
  writeFile(dir / "veskar3x.dat", kDefinitions);
  // If the search for MAP01's BEHAVIOR ran on past TEXTMAP, it would reach the one of MAP02, and
  // MAP01's 10-byte Doom thing would be read as a 20-byte Hexen one.
  writeFile(dir / "mixed.wad", WadBuilder()
                                   .lump("MAP01")
                                   .lump("THINGS", doomThing(1, 1, 0, 3004, 7))
                                   .lump("MAP02")
                                   .lump("TEXTMAP", "thing { type = 3001; single = true; skill1 = true; }")
                                   .lump("BEHAVIOR")
                                   .lump("ENDMAP")
                                   .build());
  RunResult result = runProgram(veskarPath(), {"mixed.wad", "map01"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.console;
  EXPECT_EQ(runProgram(veskarPath(), {"mixed.wad", "/A"}, dir.path()).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, AllLevelsNamesTest, ::testing::ValuesIn(kPrograms), programName);

}  // namespace

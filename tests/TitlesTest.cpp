// Level titles: each source and their order, lookups, the cut rule, the text
// the engines write, lumps that are broken, and Freedoom's titles.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string_view>

#include "support/Programs.h"
#include "support/ZipBuilder.h"
#include "titles/Titles.h"

using namespace veskartest;
using veskar::InfoKind;
using veskar::LevelTitles;
using veskar::PatchStrings;

namespace {

// One title lump as a test gives it: the kind picks how the text is read. Inside this namespace
// the name hides veskartest::Lump, which is why the Freedoom test below has to qualify that one.
struct Lump {
  InfoKind kind;
  std::string text;
};

// The titles of the lumps, read in order, with the patch's strings.
std::string titleOf(const std::string& level, const std::vector<Lump>& lumps, const std::string& patch = "",
                    bool hexenForm = false) {
  // One object takes in all the lumps, so what they say of the same level meets here. The Hexen
  // form is set once and holds for each of them.
  LevelTitles titles(hexenForm);
  for (const Lump& lump : lumps) {
    veskar::ByteReader reader = memoryWad(lump.text);
    titles.read(lump.kind, reader, lump.text.size());
  }
  // The patch's strings are kept apart from the titles and join them only at the lookup. A lump
  // may therefore name a string before the patch that defines it has been read.
  PatchStrings strings;
  veskar::ThingTable table = veskar::ThingTable::standard();
  veskar::PatchReader reader(table, &strings);
  reader.feed(patch);
  reader.finish();
  return titles.titleOf(level, strings);
}

// HUSTR_1 serves MAP01 and HUSTR_E1M1 serves E1M1, both with a label that must be cut: "MAP01:
// Entryway" is expected as "Entryway". MYTITLE belongs to no level by its key, so a lump has to
// ask for it.
const std::string kStrings = "[STRINGS]\nHUSTR_1 = MAP01: Entryway\nHUSTR_E1M1 = E1M1: Hangar\nMYTITLE = The Pit\n";

// The first case reads the lumps from the weakest kind to the strongest, so the kind must decide
// and not the order of reading. Between definitions of one kind the later wins.
TEST(Titles, EachSourceInItsOrder) {
  const Lump umap{InfoKind::Umapinfo, "map map01 { levelname = \"From UMAPINFO\" }"};
  const Lump zmap{InfoKind::Zmapinfo, "map MAP01 \"From ZMAPINFO\""};
  const Lump mapinfo{InfoKind::Mapinfo, "map MAP01 \"From MAPINFO\""};
  struct Case {
    const char* what;
    std::string level;
    // In the order they are read, which matters for two lumps of the same kind.
    std::vector<Lump> lumps;
    std::string patch;
    // Empty where no source names the level.
    std::string title;
  } cases[] = {
      {"UMAPINFO first", "MAP01", {mapinfo, zmap, umap}, kStrings, "From UMAPINFO"},
      {"then ZMAPINFO", "map01", {mapinfo, zmap}, kStrings, "From ZMAPINFO"},
      {"MAPINFO when there is no ZMAPINFO", "MAP01", {mapinfo}, kStrings, "From MAPINFO"},
      {"no MAPINFO when there is a ZMAPINFO, even of other levels",
       "MAP01", {mapinfo, {InfoKind::Zmapinfo, "map MAP02 \"Other\""}}, kStrings, "Entryway"},
      {"then the patches' strings", "MAP01", {}, kStrings, "Entryway"},
      {"HUSTR_ExMy", "e1m1", {}, kStrings, "Hangar"},
      {"a UMAPINFO block without levelname", "MAP01", {{InfoKind::Umapinfo, "MAP MAP01 { next = \"MAP02\" }"}},
       kStrings, "Entryway"},
      {"a later UMAPINFO block replaces an earlier",
       "MAP01",
       {umap, {InfoKind::Umapinfo, "MAP MAP01 { levelname = \"Second\" }"}},
       "",
       "Second"},
      {"the last MAPINFO definition wins",
       "MAP01",
       {{InfoKind::Mapinfo, "map MAP01 \"One\"\nmap MAP01 \"Two\" { }"}},
       "",
       "Two"},
      {"lookup", "MAP01", {{InfoKind::Zmapinfo, "map MAP01 lookup \"mytitle\" { }"}}, kStrings, "The Pit"},
      {"$KEY", "MAP01", {{InfoKind::Mapinfo, "map MAP01 \"$MYTITLE\""}}, kStrings, "The Pit"},
      {"a lookup of no string gives none from MAPINFO",
       "MAP01", {{InfoKind::Mapinfo, "map MAP01 lookup \"NONE\""}}, kStrings, "Entryway"},
      {"no source", "MAP02", {umap, zmap}, kStrings, ""},
      {"a level of another name", "E1M1", {umap}, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(titleOf(c.level, c.lumps, c.patch), c.title) << c.what;
}

// A label goes only if it looks like a level's name and a blank follows the colon. "Hell" has no
// digit and stays, "MAP01:Hydro" has no blank and stays, and the nine characters of "LONGNAME1"
// stay too, while "level 1: " with its inner blank goes.
TEST(Titles, TheCutRule) {
  struct Case {
    // The control byte's literal is split before "control" because a hex escape takes in as many
    // hex digits as follow: unsplit, the "c" would become part of it.
    const char* text;
    const char* title;
  } cases[] = {
      {"MAP01: Hydroelectric Plant", "Hydroelectric Plant"},
      {"C1M1: The Docks", "The Docks"},
      {"E1M1: Hangar", "Hangar"},
      {"level 1: entryway", "entryway"},
      {"Level 12: the factory", "the factory"},
      {"Hell: the beginning", "Hell: the beginning"},
      {"MAP01:Hydro", "MAP01:Hydro"},
      {"LONGNAME1: x", "LONGNAME1: x"},
      {"  MAP01:   spaced  ", "spaced"},
      {"two words: x", "two words: x"},
      {"tab\tand\x01" "control", "tab and control"},
      {"MAP01: ", ""},
      {"DM01: Tech Test", "Tech Test"},
  };
  for (const Case& c : cases) EXPECT_EQ(veskar::cutTitle(c.text), c.title) << c.text;
  // A title longer than 64 characters is cut to its first 64.
  EXPECT_EQ(veskar::cutTitle(std::string(100, 'x')), std::string(64, 'x'));
}

TEST(Titles, TheTextAsTheEnginesWriteIt) {
  // The traps come before and after the title: a brace and a whole MAP01 block inside comments,
  // escaped quotes in the value, and keys whose values are words, lists or a braced group, which
  // must be passed over to find the block's end.
  const std::string umapinfo =
      "// a comment { with braces }\n"
      "/* MAP MAP01 { levelname = \"commented out\" } */\n"
      "MAP MAP01\n{\n  levelname = \"The \\\"Quoted\\\" One\" // its name\n"
      "  label = clear\n  next = \"MAP02\"\n  bossaction = fatso, 23, 666\n  intertext = \"a\", \"b\"\n"
      "  unknownkey = { 1, 2 }\n}\n";
  EXPECT_EQ(titleOf("MAP01", {{InfoKind::Umapinfo, umapinfo}}), "The \"Quoted\" One");
  // MAP01 also stands in an episode's head and inside a quoted string, both ahead of the real
  // definition. Neither may be taken for a map's title.
  const std::string zmapinfo =
      "include \"other.txt\"\n"
      "gameinfo { titlemusic = \"D_RUNNIN\" }\n"
      "defaultmap { sky1 = \"SKY1\" }\n"
      "episode MAP01 { name = \"Not a title\" key = \"1\" }\n"
      "cluster 1 { exittext = \"map MAP01 \\\"inside\\\"\" }\n"
      "map MAP01 \"Outside\"\n{\n  next = \"MAP02\"\n}\n"
      "skill easy { spawnfilter = 1 }\n";
  EXPECT_EQ(titleOf("MAP01", {{InfoKind::Zmapinfo, zmapinfo}}), "Outside");
  // Hexen's own MAPINFO, for veskarhx: a number names MAPnn, ";" a comment.
  const std::string hexen = "; Hexen MAPINFO\nmap 1 \"WINNOWING HALL\" ; the first\nwarptrans 1\nnext 2\n"
                            "map 13 \"SHADOW WOOD\"\n; map 2 \"commented\"\n";
  EXPECT_EQ(titleOf("MAP01", {{InfoKind::Mapinfo, hexen}}, "", true), "WINNOWING HALL");
  EXPECT_EQ(titleOf("MAP13", {{InfoKind::Mapinfo, hexen}}, "", true), "SHADOW WOOD");
  EXPECT_EQ(titleOf("MAP02", {{InfoKind::Mapinfo, hexen}}, "", true), "");
  EXPECT_EQ(titleOf("MAP01", {{InfoKind::Mapinfo, hexen}}, "", false), "");  // veskar: a level named 1
  // BEX strings that go on with the next line.
  EXPECT_EQ(titleOf("MAP01", {}, "[STRINGS]\nHUSTR_1 = MAP01: Long \\\n  Name\n\nHUSTR_2 = X\n"), "Long Name");
}

TEST(Titles, BrokenLumpsAreNeverAnError) {
  // The last text is built with its length, 5, because it starts with a NUL byte that would
  // otherwise end it at once.
  const std::string cases[] = {
      "MAP MAP01 { levelname = \"unterminated",
      "MAP MAP01 { levelname = ",
      "MAP MAP01 { levelname",
      "MAP",
      "map MAP01",
      "/* never closed",
      "}}}} map MAP01 \"after stray braces\"",
      std::string("\0\xff{\"\\", 5),
  };
  for (const std::string& text : cases) {
    for (InfoKind kind : {InfoKind::Umapinfo, InfoKind::Mapinfo}) {
      const std::string title = titleOf("MAP01", {{kind, text}}, kStrings);
      // The test does not say which text gives which title. What it rules out is an empty or
      // garbled one: either something readable was kept, or the patch's string stands in.
      EXPECT_TRUE(title == "Entryway" || title == "after stray braces" || title == "unterminated") << text;
    }
  }
}

// The titles of an all-levels run: the CSV's last column.
std::vector<std::string> csvTitles(const TempDir& dir) {
  std::vector<std::string> titles;
  std::istringstream lines(readFile(dir / "all-levels.csv"));
  std::string line;
  // Drops the header row.
  std::getline(lines, line);
  for (int i = 0; std::getline(lines, line); ++i) {
    // Each level has three rows, and the first of them gives its title. The length leaves out the
    // CR that getline keeps: in "a,b,Title" with its CR, 10 - 3 - 2 = 5 characters remain. A title
    // with a comma of its own would be split here.
    if (i % 3 == 0) titles.push_back(line.substr(line.rfind(',') + 1, line.size() - line.rfind(',') - 2));
  }
  return titles;
}

TEST(Titles, FromTheLumpsOfAWadAndTheFilesOfAnArchive) {
  TempDir dir;
  const std::string level1 = doomThing(0, 0, 0, 3004, 7), level2 = doomThing(1, 1, 0, 3004, 7);
  // MAP01 has a MAPINFO title and a patch string, MAP02 a MAPINFO and a UMAPINFO title, so each
  // level shows one source beating another. The UMAPINFO lump stands behind the levels and must
  // still be found.
  const std::string wad = WadBuilder()
                              .lump("MAPINFO", "map MAP01 \"Mapinfo One\"\nmap MAP02 \"Mapinfo Two\"")
                              .lump("MAP01")
                              .lump("THINGS", level1)
                              .lump("MAP02")
                              .lump("THINGS", level2)
                              .lump("UMAPINFO", "MAP MAP02 { levelname = \"Umapinfo, Two\" }")
                              .lump("DEHACKED", "[STRINGS]\nHUSTR_1 = patched\n")
                              .build();
  writeFile(dir / "t.wad", wad);
  EXPECT_EQ(runProgram(veskarPath(), {"t.wad", "/A"}, dir.path()).status, 0);
  EXPECT_EQ(csvTitles(dir)[0], "Mapinfo One");
  // This title's comma makes the CSV quote it, so the raw row is searched instead of using
  // csvTitles.
  EXPECT_NE(readFile(dir / "all-levels.csv").find(",single,\"Umapinfo, Two\"\r\n"), std::string::npos);
  // A one-level run's files hold no title.
  EXPECT_EQ(runProgram(veskarPath(), {"t.wad", "map02"}, dir.path()).status, 0);
  EXPECT_EQ(readFile(dir / "MAP02.txt").find("Umapinfo"), std::string::npos);
  // An archive: its root title files, in the order of their names, then its
  // root WADs' lumps; veskarhx reads no patch.
  const std::string archive =
      ZipBuilder()
          .entry("maps/MAP01.wad", WadBuilder().lump("MAP01").lump("THINGS", level1).build())
          .entry("maps/MAP02.wad", WadBuilder().lump("MAP02").lump("THINGS", level2).build())
          .entry("zmapinfo.txt", "map MAP01 lookup \"HUSTR_1\"")
          .entry("res.wad", WadBuilder().lump("ZMAPINFO", "map MAP02 \"From the root WAD\"").build())
          .entry("DEHACKED.bex", "[STRINGS]\nHUSTR_1 = Looked Up\nHUSTR_2 = Not Used\n")
          .build();
  writeFile(dir / "t.pk3", archive);
  EXPECT_EQ(runProgram(veskarPath(), {"t.pk3", "/A"}, dir.path()).status, 0);
  // MAP01's lookup is answered by the patch in the archive. MAP02 has a patch string as well, but
  // the root WAD's ZMAPINFO comes first.
  EXPECT_EQ(csvTitles(dir), (std::vector<std::string>{"Looked Up", "From the root WAD"}));
}

// Debian's Freedoom WADs, where installed: each level's title is its
// patch's string for it, read here by a pattern of the test's own.
TEST(Titles, FreedoomsAreThoseOfItsPatches) {
  const std::vector<std::filesystem::path> wads = installedFreedoomWads();
  if (wads.empty()) GTEST_SKIP() << "the freedoom packages are not installed";
  for (const std::filesystem::path& path : wads) {
    const std::string name = path.filename().string();
    const std::string wad = readFile(path);
    // Keyed by what follows "HUSTR_", such as "1" or "E1M1".
    std::map<std::string, std::string> strings;
    for (const veskartest::Lump& lump : readLumps(wad)) {
      if (lump.name != "DEHACKED") continue;
      // Lines "HUSTR_KEY = TEXT", the text after an optional "WORD: " label.
      auto isWord = [](std::string_view text) {
        // An empty text needs its own check, since all_of is true of an empty range. The parameter
        // is unsigned because isalnum is undefined for negative values.
        return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
          return std::isalnum(c) || c == '_';
        });
      };
      std::istringstream text(lump.data);
      for (std::string line; std::getline(text, line);) {
        const std::size_t equals = line.find(" = ");
        if (line.rfind("HUSTR_", 0) != 0 || equals == std::string::npos) continue;
        // "HUSTR_" is 6 characters long: with " = " at 10, the key is the 4 characters "E1M1".
        const std::string key = line.substr(6, equals - 6);
        std::string value = line.substr(equals + 3);
        const std::size_t colon = value.find(": ");
        // This takes off any single word before ": ", with or without a digit, so it is broader
        // than the rule cutTitle follows.
        if (colon != std::string::npos && isWord(std::string_view(value).substr(0, colon))) value.erase(0, colon + 2);
        if (isWord(key)) strings[key] = value;
      }
    }
    TempDir dir;
    writeFile(dir / "f.wad", wad);
    runProgram(veskarPath(), {"f.wad", "/A"}, dir.path(), {}, false, 300);
    std::istringstream lines(readFile(dir / "all-levels.csv"));
    std::string line;
    std::getline(lines, line);
    int checked = 0;
    while (std::getline(lines, line)) {
      line.pop_back();  // CR
      const std::string level = line.substr(0, line.find(','));
      // The patch numbers the MAPnn levels without leading zeros, so "MAP01" becomes "1", while
      // "E1M1" is already its own key.
      std::string key = level.rfind("MAP", 0) == 0 ? std::to_string(std::stoi(level.substr(3))) : level;
      // Must come before the lookup below, which would add an empty string for a missing key.
      ASSERT_TRUE(strings.count(key)) << name << " " << level;
      std::string expected = strings[key];
      while (!expected.empty() && (expected.back() == ' ' || expected.back() == '\r')) expected.pop_back();
      EXPECT_EQ(line.substr(line.rfind(',') + 1), expected) << name << " " << level;
      ++checked;
    }
    // Three rows for each of at least 32 levels. Without this, a CSV with no rows would pass.
    EXPECT_GE(checked, 3 * 32) << name;
  }
}

}  // namespace

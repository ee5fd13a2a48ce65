// Level titles: each source and their order, lookups, the cut rule, the text
// the engines write, lumps that are broken, and Freedoom's titles.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string_view>

#include "support/Programs.h"
#include "support/ZipBuilder.h"
#include "mapinfo/Mapinfo.h"
#include "titles/Titles.h"

using namespace veskartest;
using veskar::InfoKind;
using veskar::LevelTitles;
using veskar::PatchStrings;

namespace {

// Pairs a text with the reader that titleOf picks for it. Inside this namespace the name hides
// veskartest::Lump, so the Freedoom test at the end has to spell that one out in full.
struct Lump {
  InfoKind kind;
  std::string text;
};

// The titles of the lumps, read in order, with the patch's strings.
std::string titleOf(const std::string& level, const std::vector<Lump>& lumps, const std::string& patch = "",
                    bool hexenForm = false) {
  LevelTitles titles(hexenForm);
  veskar::TextLog log;
  // The walker gets an empty opener, so an include inside a lump's text has nothing to open. The
  // ZMAPINFO text in TheTextAsTheEnginesWriteIt starts with such an include and still has to give
  // its title.
  veskar::IncludeWalker includes({}, log);
  // One MapinfoRead gathers all MAPINFO and ZMAPINFO lumps and is handed over once, after the
  // loop. It cannot be settled lump by lump, because a ZMAPINFO anywhere in the list sets every
  // MAPINFO aside, whichever comes first.
  veskar::MapinfoRead mapinfo;
  for (const Lump& lump : lumps) {
    // The name is the lump's index, "#0", "#1" and so on, taken from its address within the
    // vector. The loop variable therefore has to stay a reference: with a copy the pointer
    // subtraction would be undefined.
    const veskar::TextLump text{"#" + std::to_string(&lump - lumps.data()), "LUMP", veskar::memoryText(lump.text)};
    if (lump.kind == InfoKind::Zmapinfo || lump.kind == InfoKind::Mapinfo) {
      veskar::readMapinfo(text, lump.kind == InfoKind::Zmapinfo, hexenForm, includes, log, mapinfo);
    } else {
      titles.read(lump.kind, text);
    }
  }
  titles.useMapinfo(mapinfo);
  PatchStrings strings;
  veskar::ThingTable table = veskar::ThingTable::standard();
  // The reader fills strings through the pointer while it works on a throwaway thing table. The
  // patch has to be fed and finished before titles.titleOf looks anything up; an empty patch
  // simply leaves no strings to fall back on.
  veskar::PatchReader reader(table, &strings);
  reader.feed(patch);
  reader.finish();
  return titles.titleOf(level, strings);
}

// HUSTR_1 and HUSTR_E1M1 are the keys that MAP01 and E1M1 fall back on, while MYTITLE belongs to
// no level and is reached just by a lookup. The labels are left in on purpose: expecting
// "Entryway" from "MAP01: Entryway" shows that a patch's string goes through the cut rule too.
const std::string kStrings = "[STRINGS]\nHUSTR_1 = MAP01: Entryway\nHUSTR_E1M1 = E1M1: Hangar\nMYTITLE = The Pit\n";

// Each source gives MAP01 a different title, so a failure shows which source was taken. Level
// names match without regard to case in both directions: the UMAPINFO block says map01 for the
// level MAP01, and one case asks for map01 where the lumps say MAP01. A lookup that finds no
// string, like NONE, does not end the search; the level's own HUSTR_1 still supplies "Entryway".
TEST(Titles, EachSourceInItsOrder) {
  const Lump umap{InfoKind::Umapinfo, "map map01 { levelname = \"From UMAPINFO\" }"};
  const Lump zmap{InfoKind::Zmapinfo, "map MAP01 \"From ZMAPINFO\""};
  const Lump mapinfo{InfoKind::Mapinfo, "map MAP01 \"From MAPINFO\""};
  struct Case {
    const char* what;
    std::string level;
    std::vector<Lump> lumps;
    std::string patch;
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

TEST(Titles, TheCutRule) {
  // A label goes when it holds a number and a colon and a space follow it: "MAP01: ", "level 1: ".
  // "Hell: " has no number, "MAP01:Hydro" has no space, and LONGNAME1 runs to nine characters, so
  // these texts stay whole. A text that is all label leaves an empty title. The literal with \x01
  // is split in two because the c of "control" is a hexadecimal digit and would otherwise become
  // part of the escape.
  struct Case {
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
  // The limit counts bytes, not characters, which is why the cases below place a multibyte
  // character at different distances from byte 64.
  EXPECT_EQ(veskar::cutTitle(std::string(100, 'x')), std::string(64, 'x'));
  // Valid UTF-8 keeps its last whole character within the 64 bytes; other
  // bytes are cut where the 64 bytes end.
  EXPECT_EQ(veskar::cutTitle(std::string(63, 'x') + "\xC3\xA2teau"), std::string(63, 'x'));
  // The three-byte character would fill bytes 63 to 65, so it is dropped whole and 62 bytes
  // remain, not 64.
  EXPECT_EQ(veskar::cutTitle(std::string(62, 'x') + "\xE2\x82\xAC!"), std::string(62, 'x'));
  // One byte earlier the same character fills bytes 62 to 64 and just fits; the "!" is what gets
  // cut.
  EXPECT_EQ(veskar::cutTitle(std::string(61, 'x') + "\xE2\x82\xAC!"), std::string(61, 'x') + "\xE2\x82\xAC");
  // The stray \xFF is byte 66, past the cut, yet it makes the whole text invalid UTF-8. The cut
  // then falls at byte 64 exactly and leaves the first half of the two-byte character. Validity is
  // thus judged on the full text, before cutting.
  EXPECT_EQ(veskar::cutTitle(std::string(63, 'x') + "\xC3\xA2\xFF"), std::string(63, 'x') + "\xC3");
}

TEST(Titles, TheTextAsTheEnginesWriteIt) {
  // The levelname holds escaped quotes that must not end the string. After it come the kinds of
  // value the reader has to get past without losing the title: a bare word, lists with commas and
  // a braced value under an unknown key.
  const std::string umapinfo =
      "// a comment { with braces }\n"
      "/* MAP MAP01 { levelname = \"commented out\" } */\n"
      "MAP MAP01\n{\n  levelname = \"The \\\"Quoted\\\" One\" // its name\n"
      "  label = clear\n  next = \"MAP02\"\n  bossaction = fatso, 23, 666\n  intertext = \"a\", \"b\"\n"
      "  unknownkey = { 1, 2 }\n}\n";
  EXPECT_EQ(titleOf("MAP01", {{InfoKind::Umapinfo, umapinfo}}), "The \"Quoted\" One");
  // MAP01 turns up three times, but just one is a definition: the episode block names it as a
  // start and carries a name of its own, and the cluster has a whole map line inside a quoted
  // string. Taking either for a title would give "Not a title" or "inside".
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
  // Map 2 is defined just behind a ";", and no patch is given that could fill in, so an empty
  // title shows that the comment was skipped.
  EXPECT_EQ(titleOf("MAP02", {{InfoKind::Mapinfo, hexen}}, "", true), "");
  EXPECT_EQ(titleOf("MAP01", {{InfoKind::Mapinfo, hexen}}, "", false), "");  // veskar: a level named 1
  // BEX strings that go on with the next line.
  EXPECT_EQ(titleOf("MAP01", {}, "[STRINGS]\nHUSTR_1 = MAP01: Long \\\n  Name\n\nHUSTR_2 = X\n"), "Long Name");
}

// The escapes of MAPINFO's and LANGUAGE's strings, as the engines read them;
// a colour code is no part of a title.
TEST(Titles, EscapesAndColourCodes) {
  // The backslashes are doubled for C++, so the lump itself holds single ones. In the number case
  // \x41 is A, \x2 is a control byte and becomes a space beside the real one, \101 is A again, and
  // \062 is the digit 2. An octal escape stops after three digits, so the 7 stays text: "A  A27",
  // with two spaces.
  struct Case {
    const char* what;
    std::string written;  // between the quotes
    std::string title;
  } cases[] = {
      {"colour codes of one byte and of a name", "\\cgThe Red Keep\\c- (by \\c[Gold]someone\\c-)",
       "The Red Keep (by someone)"},
      {"a quote and a backslash", "A \\\"Big\\\" \\\\ Room", "A \"Big\" \\ Room"},
      {"hexadecimal and octal bytes (a control byte a space)", "\\x41\\x2 \\101\\0627", "A  A27"},
      {"control bytes are spaces", "Tab\\tand\\rbell\\a", "Tab and bell"},
      {"a line end ends the title", "First\\nSecond", "First"},
      {"a backslash before a line end joins the lines", "Joined \\\nlines", "Joined lines"},
      {"before any other byte, that byte", "\\qQuiet", "qQuiet"},
  };
  // Every text is read twice, once as a MAPINFO title and once as a LANGUAGE string that MAPINFO
  // looks up. Both have to give the same title, so a change to the escapes of one reader must be
  // made for the other as well.
  for (const Case& c : cases) {
    EXPECT_EQ(titleOf("MAP01", {{InfoKind::Mapinfo, "map MAP01 \"" + c.written + "\""}}), c.title) << c.what;
    EXPECT_EQ(titleOf("MAP01", {{InfoKind::Mapinfo, "map MAP01 lookup \"T\""},
                                {InfoKind::Language, "[enu]\nT = \"" + c.written + "\";"}}),
              c.title)
        << c.what << " in LANGUAGE";
  }
}

// LANGUAGE's strings, for the titles that MAPINFO looks up.
TEST(Titles, TheStringsOfLanguageLumps) {
  // Covers both ways to write a lookup. T2 is no level's own key, so MAP02 can get a title just
  // through the lookup, and an empty title02 means that the string was not found.
  const Lump lookup{InfoKind::Mapinfo, "map MAP01 lookup \"HUSTR_1\"\nmap MAP02 \"$T2\""};
  // An entry's section outranks its place: in the second case "English" wins although the
  // [default] entry comes later, and T2, which has no English entry, falls back to "D2". Place
  // decides between entries of the same rank. Section names, keys and $ifgame names match in
  // either case, and [deu default] still counts as default. In the last case the unquoted value
  // and the unterminated one are dropped without losing T2 between them.
  struct Case {
    const char* what;
    std::vector<Lump> lumps;
    std::string title01, title02;
    bool hexen = false;
  } cases[] = {
      {"an English and default section", {lookup, {InfoKind::Language, "[enu default]\nHUSTR_1 = \"Hangar\";\nT2 = \"Two\";"}},
       "Hangar", "Two"},
      {"English before default, in any order",
       {lookup, {InfoKind::Language, "[en]\nhustr_1 = \"English\";\n[default]\nHUSTR_1 = \"Default\";\nT2 = \"D2\";"}},
       "English", "D2"},
      {"the last entry of its kind wins, across lumps",
       {lookup, {InfoKind::Language, "[enu]\nHUSTR_1 = \"First\";"}, {InfoKind::Language, "[ENU]\nHUSTR_1 = \"Second\";"}},
       "Second", ""},
      {"other languages are not read",
       {lookup, {InfoKind::Language, "[fra]\nHUSTR_1 = \"Hangar FR\";\n[deu default]\nT2 = \"Zwei\";"}}, "", "Zwei"},
      {"joined strings, escapes, comments",
       {lookup, {InfoKind::Language, "// c\n[enu]\nHUSTR_1 = \"MAP01: \\\"Big\\\" \" /* c */ \"Room\";\nT2 = \"Top\\nBottom\";"}},
       "\"Big\" Room", "Top"},
      {"$ifgame for the program's game",
       {lookup,
        {InfoKind::Language,
         "[enu]\n$ifgame(heretic) HUSTR_1 = \"H\";\n$IfGame(Doom) HUSTR_1 = \"D\";\n$ifgame(heretic) HUSTR_1 = \"H\";\n"
         "$ifgame(hexen) T2 = \"X\";"}},
       "D", ""},
      {"$ifgame(hexen) for veskarhx",
       {lookup, {InfoKind::Language, "[enu]\n$ifgame(doom) HUSTR_1 = \"D\";\n$ifgame(hexen) T2 = \"X\";"}}, "", "X", true},
      {"a broken entry is passed over",
       {lookup, {InfoKind::Language, "[enu]\nHUSTR_1 = Hangar;\nT2 = \"Two\";\nHUSTR_1 = \"unterminated"}}, "", "Two"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(titleOf("MAP01", c.lumps, "", c.hexen), c.title01) << c.what;
    EXPECT_EQ(titleOf("MAP02", c.lumps, "", c.hexen), c.title02) << c.what;
  }
  // A patch's string comes before LANGUAGE's.
  EXPECT_EQ(titleOf("MAP01", {lookup, {InfoKind::Language, "[enu]\nHUSTR_1 = \"Language\";"}}, kStrings), "Entryway");
}

// An include loop is found, not followed: a MAPINFO that includes itself
// is opened once.
TEST(Titles, AMapinfoThatIncludesItselfIsOpenedOnce) {
  // Counts calls of the opener. The outer lump is passed straight to readMapinfo, so the one call
  // expected below is the include asking for MAPINFO.
  int opened = 0;
  const veskar::TextLump lump{"#0", "MAPINFO", veskar::memoryText("include \"MAPINFO\"\nmap MAP01 \"Once\"\n")};
  veskar::TextLog log;
  // The opener answers whatever name it is asked for with the same lump, named "#0". Without the
  // loop check each reading would ask for another and the recursion would not end.
  veskar::IncludeWalker includes(
      [&](std::string_view) {
        ++opened;
        return std::optional<veskar::TextLump>(lump);
      },
      log);
  veskar::MapinfoRead read;
  veskar::readMapinfo(lump, false, false, includes, log, read);
  EXPECT_EQ(opened, 1);
  // The map line stands after the include, so finding it shows that reading goes on past the loop.
  // The loop is not reported either, as the empty log shows.
  EXPECT_EQ(read.mapinfo.titles.at("MAP01").text, "Once");
  EXPECT_TRUE(log.messages.empty());
}

TEST(Titles, BrokenLumpsAreNeverAnError) {
  // The last text begins with a zero byte, so its length of 5 is given outright; built from the
  // literal alone the string would be empty.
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
    // Each text goes to all three readers, including those it was not written for. A reader may
    // keep what it had when the text broke off or give up and leave "Entryway" from the patch; the
    // test accepts either and refuses anything else, such as an empty title or stray bytes.
    for (InfoKind kind : {InfoKind::Umapinfo, InfoKind::Mapinfo, InfoKind::Language}) {
      const std::string title = titleOf("MAP01", {{kind, text}}, kStrings);
      EXPECT_TRUE(title == "Entryway" || title == "after stray braces" || title == "unterminated") << text;
    }
  }
}

// The titles of an all-levels run: the CSV's last column.
std::vector<std::string> csvTitles(const TempDir& dir) {
  std::vector<std::string> titles;
  std::istringstream lines(readFile(dir / "all-levels.csv"));
  std::string line;
  // Drops the header row, so that i counts data rows from 0.
  std::getline(lines, line);
  for (int i = 0; std::getline(lines, line); ++i) {
    // A level takes three rows in a run, and the first stands for all of them. The 2 taken off the
    // length is the comma and the CR that getline leaves: for "a,Two\r" the size is 6 and the
    // comma is at 1, so 3 characters remain, "Two". This holds for titles without a comma; a
    // quoted one is looked for in the file's text instead.
    if (i % 3 == 0) titles.push_back(line.substr(line.rfind(',') + 1, line.size() - line.rfind(',') - 2));
  }
  return titles;
}

TEST(Titles, FromTheLumpsOfAWadAndTheFilesOfAnArchive) {
  TempDir dir;
  const std::string level1 = doomThing(0, 0, 0, 3004, 7), level2 = doomThing(1, 1, 0, 3004, 7);
  // MAP01 has a title in MAPINFO and a string in DEHACKED, and MAPINFO has to win. MAP02 is in
  // MAPINFO and UMAPINFO, and UMAPINFO has to win although it stands after the levels. Its title
  // has a comma so that the CSV's quoting is tested too.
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
  // MAP01's title needs two files of the archive: zmapinfo.txt names the key and DEHACKED.bex
  // holds its string. MAP02 has a string in the patch as well, but the ZMAPINFO lump inside
  // res.wad comes before it, hence "Not Used".
  writeFile(dir / "t.pk3", archive);
  EXPECT_EQ(runProgram(veskarPath(), {"t.pk3", "/A"}, dir.path()).status, 0);
  // The parentheses around the vector are needed: the preprocessor does not treat braces as
  // grouping and would split the macro's arguments at the comma between the titles.
  EXPECT_EQ(csvTitles(dir), (std::vector<std::string>{"Looked Up", "From the root WAD"}));
}

// Runs the real programs, one per test parameter, where the tests above call the library directly.
// Levels are built to suit the program under test, with a BEHAVIOR lump added for veskarhx.
class TitlesRun : public ProgramTest {
 protected:
  // Appends to the caller's builder and returns it, so more lumps can be chained on. The caller
  // needs a named builder, as a temporary cannot bind to this reference.
  WadBuilder& level(WadBuilder& wad, const std::string& name) const {
    return wad.lump(name).lump("THINGS", thing(0, 0, 0, 3004, 7)).behaviorIf(hexen());
  }
  std::string levelWad(const std::string& name) const {
    WadBuilder wad;
    return level(wad, name).build();
  }
  // The titles of an all-levels run on the input.
  std::vector<std::string> titlesOf(const std::string& name, const std::string& input) {
    writeFile(dir / name, input);
    const RunResult result = run({name, "/A"});
    EXPECT_EQ(result.status, 0) << result.console;
    return csvTitles(dir);
  }
};

// Each source of a title, read by each program in an all-levels run, so that
// a reader that the run does not wire up fails here.
TEST_P(TitlesRun, EachSourceInBothPrograms) {
  struct Case {
    const char* what;
    const char* lump;
    std::string text;
    std::string title;  // veskar's
    std::string hexenTitle;
  } cases[] = {
      {"UMAPINFO", "UMAPINFO", "MAP MAP01 { levelname = \"U\" }", "U", "U"},
      {"ZMAPINFO", "ZMAPINFO", "map MAP01 \"Z\"", "Z", "Z"},
      {"MAPINFO", "MAPINFO", "map MAP01 \"M\"", "M", "M"},
      // veskar reads the ZDoom family's MAPINFO, where ";" is no comment.
      {"Hexen's MAPINFO", "MAPINFO", "; map MAP01 \"commented out\"\nmap 1 \"WINNOWING HALL\" ; a comment\n",
       "commented out", "WINNOWING HALL"},
      {"LANGUAGE", "LANGUAGE", "[enu default]\nHUSTR_1 = \"L\";\n$ifgame(hexen) HUSTR_1 = \"LX\";", "L", "LX"},
      {"an include", "MAPINFO", "include \"MOREINFO\"", "More", "More"},
  };
  for (const Case& c : cases) {
    WadBuilder wad;
    level(wad, "MAP01").lump(c.lump, c.text);
    // LANGUAGE holds strings and names no level, so this case also needs a MAPINFO that asks for
    // one.
    if (std::string(c.lump) == "LANGUAGE") wad.lump("MAPINFO", "map MAP01 lookup \"HUSTR_1\"");
    // Both lumps are added in every case, but just the include case mentions them; elsewhere their
    // titles must not appear. With two of the same name the include takes the last, so "Not the
    // last" would mean the first was opened.
    wad.lump("MOREINFO", "map MAP01 \"Not the last\"").lump("MOREINFO", "map MAP01 \"More\"");
    EXPECT_EQ(titlesOf("t.wad", wad.build()), (std::vector<std::string>{hexen() ? c.hexenTitle : c.title})) << c.what;
  }
}

// MAPINFO split into included files, as a large mod writes it, with its
// strings in LANGUAGE files: an include by its full name, by a lump's name,
// an include loop, a path that names nothing.
TEST_P(TitlesRun, IncludedMapinfoAndLanguageInAnArchive) {
  // "/MapInfo/Episodes.txt" has to find mapinfo/episodes.txt despite the leading slash and the
  // case. That file leads back to mapinfo.txt, which is the loop, and its two names that match
  // nothing must not stop the lines after them. MAPDEFS is a lump inside res.wad. An include is
  // read where it stands: "Overridden" comes first, and the root file's later line for MAP04
  // replaces it.
  const std::string archive =
      ZipBuilder()
          .entry("maps/map01.wad", levelWad("MAP01"))
          .entry("maps/MAP02.wad", levelWad("MAP02"))
          .entry("maps/MAP03.wad", levelWad("MAP03"))
          .entry("maps/MAP04.wad", levelWad("MAP04"))
          .entry("MAPINFO.txt", "include \"/MapInfo/Episodes.txt\"\nmap MAP04 \"After the includes\"\n")
          .entry("mapinfo/episodes.txt",
                 "map MAP01 lookup \"HUSTR_1\"\ninclude \"mapinfo.txt\"\ninclude \"missing.txt\"\n"
                 "include \"NOTHING\"\nmap MAP02 \"$T2\"\ninclude \"MAPDEFS\"\nmap MAP04 \"Overridden\"\n")
          .entry("res.wad", WadBuilder().lump("MAPDEFS", "map MAP03 \"From a lump\"").build())
          .entry("language.def", "[default]\nHUSTR_1 = \"Default\";\nT2 = \"Two\";\n")
          .entry("language.enu", "[enu default]\nHUSTR_1 = \"Hangar\";\n")
          .build();
  // "Hangar" is the English entry, preferred to "Default" from language.def, while T2 stands just
  // in the default section and is taken from there.
  EXPECT_EQ(titlesOf("mod.pk3", archive),
            (std::vector<std::string>{"Hangar", "Two", "From a lump", "After the includes"}));
}

INSTANTIATE_TEST_SUITE_P(Programs, TitlesRun, ::testing::ValuesIn(kPrograms), programName);

// Debian's Freedoom WADs, where installed: each level's title is its
// patch's string for it, read here by a pattern of the test's own.
TEST(Titles, FreedoomsAreThoseOfItsPatches) {
  const std::vector<std::filesystem::path> wads = installedFreedoomWads();
  if (wads.empty()) GTEST_SKIP() << "the freedoom packages are not installed";
  for (const std::filesystem::path& path : wads) {
    const std::string name = path.filename().string();
    const std::string wad = readFile(path);
    std::map<std::string, std::string> strings;
    for (const veskartest::Lump& lump : readLumps(wad)) {
      if (lump.name != "DEHACKED") continue;
      // Lines "HUSTR_KEY = TEXT", the text after an optional "WORD: " label.
      auto isWord = [](std::string_view text) {
        // An empty text is ruled out separately because all_of is true for it. The parameter is
        // unsigned char because isalnum is undefined for negative values, which bytes above 127
        // can be as plain char.
        return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
          return std::isalnum(c) || c == '_';
        });
      };
      std::istringstream text(lump.data);
      for (std::string line; std::getline(text, line);) {
        const std::size_t equals = line.find(" = ");
        // rfind with position 0 tests for a prefix. For "HUSTR_E1M1 = E1M1: Hangar" the " = " is
        // at 10, so the key is the 4 characters from 6, "E1M1"; the colon of the value is at 4,
        // and erasing 6 characters leaves "Hangar".
        if (line.rfind("HUSTR_", 0) != 0 || equals == std::string::npos) continue;
        const std::string key = line.substr(6, equals - 6);
        std::string value = line.substr(equals + 3);
        const std::size_t colon = value.find(": ");
        if (colon != std::string::npos && isWord(std::string_view(value).substr(0, colon))) value.erase(0, colon + 2);
        // A key given again replaces the earlier text, so the patch's last entry counts.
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
      // The patch's keys carry no leading zero: MAP07 gives "07", then 7, then the key "7". Names
      // like E1M1 are keys as they stand.
      std::string key = level.rfind("MAP", 0) == 0 ? std::to_string(std::stoi(level.substr(3))) : level;
      // Stops here if the patch has no string for the level; otherwise the lookup below would
      // insert an empty one and compare against that.
      ASSERT_TRUE(strings.count(key)) << name << " " << level;
      std::string expected = strings[key];
      while (!expected.empty() && (expected.back() == ' ' || expected.back() == '\r')) expected.pop_back();
      EXPECT_EQ(line.substr(line.rfind(',') + 1), expected) << name << " " << level;
      ++checked;
    }
    // Guards against a run that wrote few rows or none, for which the loop above would pass
    // without comparing anything. At three rows a level, 32 levels make 96.
    EXPECT_GE(checked, 3 * 32) << name;
  }
}

}  // namespace

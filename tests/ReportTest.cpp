/*
 * Checks the per-level text report and the one-line summary against exact expected text. Most
 * tests go through one helper, which fills a definition table and a tally, computes the skill
 * totals once, hands those same totals to both writers, and reads the two files back with LF line
 * ends. Expected strings are then matched either right after a fixed header or by searching, so
 * column widths and spacing count as much as the numbers. The test at the 32-bit limits builds its
 * table directly, because the helper's definition values are 16 bits wide.
 */
#include <gtest/gtest.h>

#include "report/Report.h"
#include "support/Fixtures.h"
#include "support/TestSupport.h"

using namespace veskartest;
using veskar::DefinitionTable;
using veskar::SkillTotals;
using veskar::TypeTally;

namespace {

// One row of the definition table. Rows are entered in the order given, and duplicate types are
// kept, which the list-order test relies on.
struct Def {
  int16_t type;
  std::string description;
  int16_t health, armor, ammo, points;
};

// A group of equal things to tally. In flags, bit 1 counts for skills 1+2, bit 2 for skill 3 and
// bit 4 for skill 4; higher bits do not affect the counts, so 12 counts for skill 4 alone.
struct Tallied {
  int16_t type;
  int flags;
  int times = 1;
};

struct Reported {
  std::string report;  // line ends as LF for readability
  std::string summary;
  SkillTotals totals;
};

// Drops a CR only when an LF follows it. A stray CR therefore stays in the text and makes a
// comparison fail instead of vanishing.
std::string fromDos(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Definitions and tally must be complete before the totals are computed, and the totals must exist
// before either writer runs. A failed step is recorded with EXPECT, so the helper still returns
// whatever could be read.
Reported report(const std::vector<Def>& defs, const std::vector<Tallied>& things,
                const std::string& level = "MAP01") {
  auto definitions = std::make_unique<DefinitionTable>();
  for (const Def& d : defs) {
    veskar::ThingDef& def = definitions->entries.emplace_back();
    def.type = d.type;
    // A description longer than the entry's array is cut to fit and stays null-terminated.
    std::snprintf(def.description, sizeof def.description, "%s", d.description.c_str());
    def.health = d.health;
    def.armor = d.armor;
    def.ammo = d.ammo;
    def.points = d.points;
  }
  auto tally = std::make_unique<TypeTally>();
  for (const Tallied& t : things) {
    for (int i = 0; i < t.times; ++i) veskar::tallyThing(*tally, {0, 0, 0, t.type, static_cast<int16_t>(t.flags)});
  }
  // Declared before the writers, so it is destroyed after them.
  TempDir dir;
  Reported out;
  veskar::DosWriter reportFile, summaryFile;
  EXPECT_TRUE(openWriter(reportFile, dir / "r.txt"));
  out.totals = veskar::computeSkillTotals(*definitions, *tally);
  // The report is read back below without a close here, so its text must be in the file by the
  // time this call returns. The summary writer is closed explicitly before its file is read.
  EXPECT_TRUE(veskar::writeLevelReport(reportFile, "in.wad", level, *definitions, *tally, out.totals));
  EXPECT_TRUE(openWriter(summaryFile, dir / "r.sum"));
  veskar::writeLevelSummary(summaryFile, level, out.totals);
  EXPECT_TRUE(summaryFile.close());
  std::string reportBytes = readFile(dir / "r.txt");
  // Converting to LF and back must reproduce the bytes; a bare LF in the file would come back as
  // CR LF and break the equality.
  EXPECT_EQ(dos(fromDos(reportBytes)), reportBytes) << "every line end is CR LF";
  out.report = fromDos(reportBytes);
  out.summary = fromDos(readFile(dir / "r.sum"));
  return out;
}

// Holds the level name MAP01, so its length is the right offset into a report only for the
// helper's default level.
const std::string kReportHead =
    kBannerText +
    "\n\nDetailed Thing List of in.wad  Level: MAP01\n\n"
    "\n\n 1+2    3    4 PNTS   DESCRIPTION                    HLTH ARMR AMMO THNG\n\n";
// Names no level, so its length locates the first data row whatever the level is called.
const std::string kSummaryHeader =
    "      LVL  POINTS HEALTH  ARMOR   AMMO  HL/PT  AR/PT  AM/PT | LVL  POINTS HEALTH  ARMOR   "
    "AMMO  HL/PT  AR/PT  AM/PT | LVL  POINTS HEALTH  ARMOR   AMMO  HL/PT  AR/PT  AM/PT | \n";

// Zombieman is defined but never tallied, so the list stays empty although the definition has
// points.
TEST(LevelReport, NothingTallied) {
  Reported r = report({{3004, "Zombieman", 0, 0, 50, 20}}, {});
  EXPECT_EQ(r.report, kReportHead +
                          "\f\n\n\nUnknowns\n\nNo Unknowns Found\n"
                          "\n\nMAP01 Totals by Difficulty:\n\n"
                          "        HEALTH    ARMOR     AMMO   POINTS\n"
                          "1+2          0        0        0        0\n"
                          " 3           0        0        0        0\n"
                          " 4           0        0        0        0\n"
                          "\n\n\n\nRatios to POINTS by Difficulty:\n\n"
                          "          HEALTH      ARMOR       AMMO\n"
                          "1+2   No points - Divide by 0 - Points total set to 1\n"
                          " 3    No points - Divide by 0 - Points total set to 1\n"
                          " 4    No points - Divide by 0 - Points total set to 1\n");
  EXPECT_EQ(r.summary, kSummaryHeader +
                           "MAP01 1+2       1      0      0      0   0.00   0.00   0.00   "
                           " 3        1      0      0      0   0.00   0.00   0.00   "
                           " 4        1      0      0      0   0.00   0.00   0.00   \n");
  // The totals keep their 0: only the ratios and the summary divide by 1.
  for (const auto& group : r.totals.groups) EXPECT_EQ(group.points, 0);
}

// Type 1 is tallied, yet its starred description keeps it out of the list, and being defined keeps
// it out of the unknowns. Spider Mastermind is missing because none was tallied.
TEST(LevelReport, ListsKnownTypesInDefinitionOrderAndUnknownsInTallyOrder) {
  Reported r = report(
      {{3004, "Zombieman", 0, 0, 50, 20},
       {1, "*Player 1 start", 0, 0, 0, 0},
       {2011, "Stimpack", 10, 0, 0, 0},
       {2011, "Stimpack again", 10, 0, 0, 0},
       {9, "Shotgun guy", 0, 0, -70, 30},
       {7, "Spider Mastermind", 0, 0, 0, 3000}},
      {{-25536, 1}, {3004, 7}, {1, 7}, {9, 6}, {3004, 1}, {5555, 7}, {2011, 3}, {3004, 12}});
  // Zombieman has flags 7, 1 and 12, which gives counts 2, 1 and 2. Both Stimpack rows show the
  // single tallied 2011.
  const std::string listAndUnknowns =
            "   2    1    2   20   Zombieman                         0    0   50 3004\n"
            "   1    1    0    0   Stimpack                         10    0    0 2011\n"
            "   1    1    0    0   Stimpack again                   10    0    0 2011\n"
            "   0    1    1   30   Shotgun guy                       0    0  -70    9\n"
            "\f\n\n\nUnknowns\n\nUnknown Thing: -25536\nUnknown Thing:   5555\n";
  EXPECT_EQ(r.report.substr(kReportHead.size(), listAndUnknowns.size()), listAndUnknowns);
  // Each duplicate definition adds to the sums: one Stimpack with flags 3 gives 10 + 10 = 20
  // health. Skill 3 ammo is 50 - 70 = -20 over 20 + 30 = 50 points, hence the ratio -0.40 below.
  EXPECT_NE(r.report.find("1+2         20        0      100       40\n"
                          " 3          20        0      -20       50\n"
                          " 4           0        0       30       70\n"),
            std::string::npos);
  EXPECT_NE(r.report.find("1+2         0.50       0.00       2.50\n"
                          " 3          0.40       0.00      -0.40\n"
                          " 4          0.00       0.00       0.43\n"),
            std::string::npos);
}

TEST(LevelReport, SumsInSixtyFourBitsAndCountsTheFirstDefinition) {
  // Forty things worth 1000 points make 40000, past the 16-bit limit of 32767. The three with
  // flags 6 count for skills 3 and 4.
  Reported r = report({{3005, "Cacodemon", 1000, -5, 0, 1000}}, {{3005, 1, 40}, {3005, 6, 3}});
  EXPECT_EQ(r.totals.groups[0].points, 40000);
  EXPECT_EQ(r.totals.groups[0].health, 40000);
  EXPECT_EQ(r.totals.groups[0].armor, -200);
  EXPECT_EQ(r.totals.groups[1].points, 3000);
  EXPECT_NE(r.report.find("  40    3    3 1000   Cacodemon"), std::string::npos);
  EXPECT_NE(r.report.find("1+2      40000     -200        0    40000\n"), std::string::npos);
  EXPECT_NE(r.summary.find("MAP01 1+2   40000  40000   -200      0   1.00  -0.01   0.00    "),
            std::string::npos);
}

// 9 million imps under 512 definitions valued by a patch at the 32-bit
// limits: the sums are exact, far past 64 bits.
TEST(LevelReport, NoSumWraps) {
  auto definitions = std::make_unique<DefinitionTable>();
  for (int i = 0; i < 512; ++i) {
    veskar::ThingDef& def = definitions->entries.emplace_back();
    def.type = 3001;
    def.health = INT32_MIN;
    def.points = INT32_MAX;
  }
  auto tally = std::make_unique<TypeTally>();
  for (int i = 0; i < 9000000; ++i) veskar::tallyThing(*tally, {0, 0, 0, 3001, 1});
  const SkillTotals totals = veskar::computeSkillTotals(*definitions, *tally);
  // 512 definitions times 9000000 things is 4608000000, and that times 2147483647 gives this sum,
  // beyond the signed 64-bit maximum of about 9.22e18.
  EXPECT_EQ(veskar::sumText(totals.groups[0].points), "9895604645376000000");
  EXPECT_EQ(veskar::sumText(totals.groups[0].health), "-9895604649984000000");
  EXPECT_TRUE(totals.groups[1].points == 0);
  TempDir dir;
  veskar::DosWriter reportFile, summaryFile;
  ASSERT_TRUE(openWriter(reportFile, dir / "r.txt"));
  EXPECT_TRUE(veskar::writeLevelReport(reportFile, "in.wad", "MAP01", *definitions, *tally, totals));
  EXPECT_NE(readFile(dir / "r.txt").find("1+2   -9895604649984000000        0        0 9895604645376000000\r\n"),
            std::string::npos);
  ASSERT_TRUE(openWriter(summaryFile, dir / "r.sum"));
  veskar::writeLevelSummary(summaryFile, "MAP01", totals);
  EXPECT_TRUE(summaryFile.close());
  EXPECT_NE(readFile(dir / "r.sum").find("MAP01 1+2  9895604645376000000 -9895604649984000000      0      0  -1.00   0.00"),
            std::string::npos);
  // The least and the greatest 128-bit sums, digit for digit.
  const veskar::Sum greatest = static_cast<veskar::Sum>((~static_cast<unsigned __int128>(0)) >> 1);
  EXPECT_EQ(veskar::sumText(greatest), "170141183460469231731687303715884105727");
  // The least value has no positive counterpart in the type, so its digits cannot be had by simply
  // negating it. Writing it as -greatest - 1 avoids overflow here as well.
  EXPECT_EQ(veskar::sumText(-greatest - 1), "-170141183460469231731687303715884105728");
  EXPECT_EQ(veskar::sumText(0), "0");
}

// Dividing by 8 gives true ties that binary floating point holds exactly: 2.125 goes to 2.12 and
// 2.375 to 2.38, both ending in an even digit.
TEST(LevelReport, RatiosRoundTheExactQuotientHalfToEven) {
  Reported r = report({{1, "a", 17, 19, 1, 8}}, {{1, 1}});
  EXPECT_NE(r.report.find("1+2         2.12       2.38       0.12\n"), std::string::npos);
  EXPECT_NE(r.summary.find("1+2       8     17     19      1   2.12   2.38   0.12   "), std::string::npos);
}

// 50 / -20 is -2.50, and a zero total over negative points keeps the minus sign, as a
// floating-point negative zero does.
TEST(LevelReport, NegativePointsGiveRatiosOfTheOppositeSign) {
  Reported r = report({{1, "a", 50, 0, 0, -20}}, {{1, 7}});
  EXPECT_NE(r.report.find("1+2        -2.50      -0.00      -0.00\n"), std::string::npos);
}

// A 29-character description gets one space of padding and an empty one gets thirty, so the
// five-wide number that follows starts at the same column.
TEST(LevelReport, DescriptionColumnIsAlwaysThirtyWide) {
  Reported r = report({{1, std::string(29, 'D'), 1, 2, 3, 4}, {2, "", 0, 0, 0, 0}}, {{1, 1}, {2, 1}});
  EXPECT_NE(r.report.find("   1    0    0    4   " + std::string(29, 'D') + "     1    2    3    1\n"),
            std::string::npos);
  EXPECT_NE(r.report.find("   1    0    0    0   " + std::string(30, ' ') + "    0    0    0    2\n"),
            std::string::npos);
}

// A name of 1 to 5 bytes is padded to 6; a longer one gets one space, so
// that it never runs into the group's label.
TEST(LevelSummary, PadsTheLevelToSixCharactersAndLetsWideValuesShiftTheRow) {
  struct Case {
    std::string level;
    std::string start;
  } cases[] = {{"E1M1", "E1M1  1+2 "},       {"MAP01", "MAP01 1+2 "},        {"LEVEL6", "LEVEL6 1+2 "},
               {"TITLEMAP", "TITLEMAP 1+2 "}, {"MYLEVEL123", "MYLEVEL123 1+2 "}};
  for (const Case& c : cases) {
    Reported r = report({}, {}, c.level);
    EXPECT_EQ(r.summary.substr(kSummaryHeader.size(), c.start.size()), c.start) << c.level;
    EXPECT_NE(r.report.find("\n\n" + c.level + " Totals by Difficulty:\n\n"), std::string::npos);
    EXPECT_NE(r.report.find("Level: " + c.level + "\n"), std::string::npos);
  }
  // 1000 things of 30000 health make 30000000, wider than its column. The digits are kept in full
  // and the rest of the row moves right, while the skills without things still show points of 1.
  Reported wide = report({{1, "a", 30000, 0, 0, 3}}, {{1, 1, 1000}});
  EXPECT_EQ(wide.summary.substr(kSummaryHeader.size()),
            "MAP01 1+2    3000 30000000      0      0 10000.00   0.00   0.00   "
            " 3        1      0      0      0   0.00   0.00   0.00   "
            " 4        1      0      0      0   0.00   0.00   0.00   \n");
}

}  // namespace

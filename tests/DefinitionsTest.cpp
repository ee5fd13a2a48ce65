/*
 * Pins down how text becomes thing definitions, first the scan of integers from one line, then the
 * reading of whole definition files held in memory. Tables of cases give an input and its exact
 * outcome. The file tests go through one helper that reads into a fresh table, builds the console
 * message from the load result and copies out the entries, so a failed load also shows what was
 * kept before the failure. Entry order, line ends and capacity are checked by the same route.
 */
#include <gtest/gtest.h>

#include <vector>

#include "defs/Definitions.h"
#include "defs/IntScanner.h"
#include "support/Fixtures.h"

using namespace veskartest;
using veskar::DefinitionTable;
using veskar::LoadResult;
using veskar::readDefinitions;
using veskar::scanIntegers;

namespace {

// The result is the number of integers stored, or kScanNoInput when the line is empty or blank.
// The values list holds just the integers that must have been stored.
struct ScanCase {
  std::string line;
  int result;
  std::vector<int16_t> values;
};

// A number ends at the first character that cannot continue it, and the next starts right there.
// So 1-2 gives 1 and -2, and 08 gives 0 and 8, because the leading zero selects octal. Values keep
// their low 16 bits: 40000 becomes 40000 - 65536 = -25536. A character that cannot start a number,
// such as a comma, ends the scan with the count so far; if it comes first the count is 0, which is
// distinct from kScanNoInput.
TEST(ScanIntegers, FollowsThePercentIRules) {
  const ScanCase cases[] = {
      {"12 1 0 0 2\n", 5, {12, 1, 0, 0, 2}},
      {"  12\t1 0 0 2\n", 5, {12, 1, 0, 0, 2}},
      {"+12 1 0 0 2 99 comment\n", 5, {12, 1, 0, 0, 2}},
      {"12+1+0+0+2", 5, {12, 1, 0, 0, 2}},
      {"010 0x1F -0X10 0 65535\n", 5, {8, 31, -16, 0, -1}},
      {"1-2-3-4-5", 5, {1, -2, -3, -4, -5}},
      {"08 1 2 3\n", 5, {0, 8, 1, 2, 3}},
      {"0x 1 2 3 4", 5, {0, 1, 2, 3, 4}},
      {"0xg 1 2 3 4", 1, {0}},
      {"65535 65536 40000 -65535 -40000", 5, {-1, 0, -25536, 1, 25536}},
      {"0xFFFF 0177777 2147483648 4294967295 -2147483648", 5, {-1, -1, 0, -1, 0}},
      // Past 32 bits the value saturates; the digit that overflowed is consumed
      // and the rest starts the next number.
      {"42949672960 7 7 7", 5, {-1, 0, 7, 7, 7}},
      {"-99999999999 5 5 5", 5, {0, 9, 5, 5, 5}},
      {"1 2 3 4\n", 4, {1, 2, 3, 4}},
      {"1, 2, 3, 4, 5\n", 1, {1}},
      {"1 2 x 4 5\n", 2, {1, 2}},
      {"- 1 2 3 4 5\n", 0, {}},
      {"+x", 0, {}},
      {"", veskar::kScanNoInput, {}},
      {" \t\n", veskar::kScanNoInput, {}},
      {"1 2 3 4 \n", 4, {1, 2, 3, 4}},
  };
  for (const ScanCase& c : cases) {
    int16_t values[5] = {};
    EXPECT_EQ(scanIntegers(c.line.c_str(), values, 5), c.result) << c.line;
    // Slots beyond the expected values are not compared, so the cases say nothing about what a
    // short scan leaves in them.
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(values[i], c.values[i]) << c.line << " value " << i;
    }
  }
}

// A plain copy of one load, so that tests can compare vectors after the table is gone. Each row of
// numbers is type, health, armor, ammo, points, in step with the descriptions.
struct Loaded {
  LoadResult result;
  std::string console;
  std::vector<std::string> descriptions;
  std::vector<std::vector<int16_t>> numbers;
};

Loaded load(const std::string& file) {
  MemoryInput in(file);
  auto table = std::make_unique<DefinitionTable>();
  Loaded loaded;
  const veskar::DefinitionsLoad load = readDefinitions(in.get(), *table);
  loaded.result = load.result;
  loaded.console = veskar::loadMessage(load, veskar::MapFormat::Doom);
  // Entries are copied whatever the result was. This is how a case can expect Imp from a file that
  // ends without its terminator.
  for (int i = 0; i < table->count(); ++i) {
    const veskar::ThingDef& def = table->entries[static_cast<std::size_t>(i)];
    loaded.descriptions.emplace_back(def.description);
    loaded.numbers.push_back({def.type, static_cast<int16_t>(def.health), static_cast<int16_t>(def.armor),
                              static_cast<int16_t>(def.ammo), static_cast<int16_t>(def.points)});
  }
  return loaded;
}

// Messages are compared as whole strings, so the spelling and both line feeds are part of what is
// expected.
const std::string kUnterminated =
    "PREMATURE veskar3x.dat TERMINATIONNCheck that veskar3x.dat is terminated with a !\n\n";
// Prefix only: each case appends the rejected line as it was read, including its own line feed if
// it had one, and then the message's closing line feed.
const std::string kBadLine = "BAD LINE READ IN VESKAR.DAT veskar3x.dat";

// The name labels a failing case. The console text is empty for a successful load, and the
// descriptions are those in the table afterwards, even on failure.
struct FileCase {
  const char* name;
  std::string file;
  LoadResult result;
  std::string console;
  std::vector<std::string> descriptions;
};

// The meaning of a line depends on its place. Where a description is expected, blank lines are
// skipped and '#' or '!' count in the first column only; directly after a description the next
// line must hold the numbers, so a blank or a comment there is rejected. Ctrl-Z ends the input,
// which hides a '!' behind it. If the file ends right after a description, its first word is
// scanned for the numbers: Imp fails, while 1+2+3+4+5 succeeds.
TEST(ReadDefinitions, WholeFiles) {
  // Longer than one read takes. A line is taken 254 characters at a time and the rest is treated
  // as the next line, so of the 300 letters 46 are left to be rejected as numbers. The cases with
  // 254 letters, or '#' and 253 more, put the split exactly before the text under test. Stored
  // descriptions are cut separately, to 29 characters.
  const std::string longLine(300, 'A');
  const FileCase cases[] = {
      {"only terminator", "!", LoadResult::Loaded, "", {}},
      {"empty file", "", LoadResult::Unterminated, kUnterminated, {}},
      {"comments only", "# one\n# two\n", LoadResult::Unterminated, kUnterminated, {}},
      {"last entry without terminator", "Imp\n1 2 3 4 5\n", LoadResult::Unterminated,
       kUnterminated, {"Imp"}},
      {"ctrl-z before terminator", "Imp\n1 2 3 4 5\n\x1a!\n", LoadResult::Unterminated,
       kUnterminated, {"Imp"}},
      {"ctrl-z after terminator", "Imp\n1 2 3 4 5\n!\x1agarbage", LoadResult::Loaded, "", {"Imp"}},
      {"blank line before a description", " \t \nImp\n1 2 3 4 5\n\n!\n", LoadResult::Loaded, "",
       {"Imp"}},
      {"blank line before the numbers", "Imp\n \t\n1 2 3 4 5\n!\n", LoadResult::BadNumbersLine,
       kBadLine + " \t\n\n", {}},
      {"comment right after a description", "Imp\n# note\n1 2 3 4 5\n!\n",
       LoadResult::BadNumbersLine, kBadLine + "# note\n\n", {}},
      {"blanks then # and ! are descriptions", "  # hash\n1 0 0 0 0\n  !\n2 0 0 0 0\n!",
       LoadResult::Loaded, "", {"  # hash", "  !"}},
      {"blanks kept", "   Item A  \n1 0 0 0 0\n!\n", LoadResult::Loaded, "", {"   Item A  "}},
      {"forty characters", std::string(40, 'd') + "\n1 0 0 0 0\n!\n", LoadResult::Loaded, "",
       {std::string(29, 'd')}},
      {"long description line", longLine + "\n1 0 0 0 0\n!\n", LoadResult::BadNumbersLine,
       kBadLine + std::string(46, 'A') + "\n\n", {}},
      {"long line whose rest is numbers", std::string(254, 'B') + "1 2 3 4 5\n!\n",
       LoadResult::Loaded, "", {std::string(29, 'B')}},
      {"long comment line", "#" + longLine + "\nImp\n1 2 3 4 5\n!\n", LoadResult::BadNumbersLine,
       kBadLine + "Imp\n\n", {}},
      {"long comment whose rest is the terminator", "#" + std::string(253, 'c') + "!\n",
       LoadResult::Loaded, "", {}},
      {"long comment whose rest is the line end", "#" + std::string(253, 'c') + "\n!\n",
       LoadResult::Loaded, "", {}},
      {"crlf", "# c\r\n\r\nImp\r\n1 2 3 4 5\r\n!\r\n", LoadResult::Loaded, "", {"Imp"}},
      {"stray carriage returns", "I\rmp\r\r\n1 2 3\r 4 5\n!", LoadResult::Loaded, "", {"Imp"}},
      {"end of file after a description", "Imp soldier\n", LoadResult::BadNumbersLine,
       kBadLine + "Imp\n", {}},
      {"first word yields five numbers", "1+2+3+4+5 x\n", LoadResult::Unterminated, kUnterminated,
       {"1+2+3+4+5 x"}},
      {"description without line end", "Imp", LoadResult::BadNumbersLine, kBadLine + "Imp\n", {}},
      {"nul bytes", std::string("I\0mp\n1 2 3 4 5\n\0\n!\n", 18), LoadResult::Loaded, "", {""}},
  };
  for (const FileCase& c : cases) {
    Loaded loaded = load(c.file);
    EXPECT_EQ(loaded.result, c.result) << c.name;
    EXPECT_EQ(loaded.console, c.console) << c.name;
    EXPECT_EQ(loaded.descriptions, c.descriptions) << c.name;
  }
}

// Type 12 occurs twice and both entries must stay, as nothing is merged or sorted. Text after the
// fifth number is ignored, and so is everything from the '!' line on.
TEST(ReadDefinitions, KeepsEveryEntryAndItsNumbersInFileOrder) {
  Loaded loaded = load(
      "# type health armor ammo points\r\n\r\nSmall health bonus\r\n12 1 0 0 2\r\n    \r\n"
      "*Start spot\r\n0x10 0 0 0 -1 ignored text\r\nSame type\r\n12 5 6 7 8\r\n! end of list\r\n"
      "Never\r\nread\r\n");
  ASSERT_EQ(loaded.result, LoadResult::Loaded);
  EXPECT_EQ(loaded.descriptions,
            (std::vector<std::string>{"Small health bonus", "*Start spot", "Same type"}));
  EXPECT_EQ(loaded.numbers, (std::vector<std::vector<int16_t>>{
                                {12, 1, 0, 0, 2}, {16, 0, 0, 0, -1}, {12, 5, 6, 7, 8}}));
}

TEST(ReadDefinitions, CrLfAndLfGiveTheSameTable) {
  std::string lf = "# head\n\nAlpha  \n1 2 3 4 5\n\t\nBeta\n-1 -2 -3 -4 -5\n!\n";
  std::string crlf;
  // Puts a carriage return before each line feed, so the two inputs differ in line ends alone. The
  // blanks after Alpha and the line holding a tab check that this does not disturb whitespace
  // handling.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Loaded a = load(lf);
  Loaded b = load(crlf);
  EXPECT_EQ(a.result, LoadResult::Loaded);
  EXPECT_EQ(a.descriptions, b.descriptions);
  EXPECT_EQ(a.numbers, b.numbers);
}

// Tests both sides of the limit. Names count from zero, so T511 is the 512th entry and proves that
// the last slot is filled.
TEST(ReadDefinitions, HoldsExactlyFiveHundredTwelveEntries) {
  auto entries = [](int n) {
    std::string file;
    for (int i = 0; i < n; ++i) file += "T" + std::to_string(i) + "\n" + std::to_string(i) + " 1 1 1 1\n";
    return file + "!\n";
  };
  Loaded full = load(entries(512));
  EXPECT_EQ(full.result, LoadResult::Loaded);
  EXPECT_EQ(full.descriptions.size(), 512u);
  EXPECT_EQ(full.descriptions.back(), "T511");

  // One entry too many fails the load, but the 512 entries already read stay in the table.
  Loaded over = load(entries(513));
  EXPECT_EQ(over.result, LoadResult::TooManyEntries);
  EXPECT_EQ(over.console, "veskar3x.dat holds more than 512 entries\n\n");
  EXPECT_EQ(over.descriptions.size(), 512u);
}

}  // namespace

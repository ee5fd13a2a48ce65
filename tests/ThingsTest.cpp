/*
 * Checks how raw thing records become listing lines and per-type counts, first step by step and
 * then end to end. The early tests feed single values to flag folding, record decoding, line
 * formatting, the running index column and the tally. The later ones go through scan(), which
 * writes the bytes to a temporary WAD, runs scanThings over the given range and hands back the
 * finished listing with the number of types tallied. Expected text is spelled out to the column,
 * so a change in layout fails here.
 */
#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "support/TestSupport.h"
#include "support/WadBuilder.h"
#include "io/ByteReader.h"
#include "things/Things.h"

using namespace veskartest;
using veskar::MapFormat;
using veskar::MapThing;

namespace {

// By this table a Doom value keeps its low five bits, so 0x00FF gives 31. A Hexen value keeps its
// low four, and 16 is added when 0x0100 is clear: 0x0603 gives 3 + 16 = 19, while 0x0118 gives 8
// because its 0x0010 bit is dropped.
TEST(NormaliseFlags, FoldsEachFormatOntoTheCommonBits) {
  struct Case {
    MapFormat format;
    uint16_t raw;
    int16_t flags;
  } cases[] = {
      {MapFormat::Hexen, 0x0707, 7},  {MapFormat::Hexen, 0x0603, 19}, {MapFormat::Hexen, 0x0000, 16},
      {MapFormat::Hexen, 0x0100, 0},  {MapFormat::Hexen, 0x0118, 8},  {MapFormat::Hexen, 0x0010, 16},
      {MapFormat::Hexen, 0xFFFF, 15}, {MapFormat::Doom, 0x00FF, 31},  {MapFormat::Doom, 0x0020, 0},
      {MapFormat::Doom, 0x0007, 7},   {MapFormat::Doom, 0xFFF0, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(veskar::normaliseFlags(c.format, c.raw), c.flags) << std::hex << c.raw;
  }
}

// Negative values show that fields are sign-extended. The Hexen record's raw 0x0707 comes back as
// 7, so decoding also normalises the flags.
TEST(DecodeMapThing, ReadsEachLayoutAsSigned16BitFields) {
  std::string doom = doomThing(-32768, -1, 270, -1, 0x0007);
  MapThing t = veskar::decodeMapThing(MapFormat::Doom, reinterpret_cast<const unsigned char*>(doom.data()));
  EXPECT_EQ(t.x, -32768);
  EXPECT_EQ(t.y, -1);
  EXPECT_EQ(t.angle, 270);
  EXPECT_EQ(t.type, -1);
  EXPECT_EQ(t.flags, 7);

  std::string hexen = hexenThing(96, -352, 90, 10225, 0x0707);
  t = veskar::decodeMapThing(MapFormat::Hexen, reinterpret_cast<const unsigned char*>(hexen.data()));
  EXPECT_EQ(t.x, 96);
  EXPECT_EQ(t.y, -352);
  EXPECT_EQ(t.angle, 90);
  EXPECT_EQ(t.type, 10225);
  EXPECT_EQ(t.flags, 7);
}

std::string lineOf(uint32_t index, MapThing thing) {
  char line[veskar::kThingLineMax];
  // The formatter's result bounds the string, so the buffer needs no terminator. Both arguments
  // are evaluated before the constructor copies, so the line is already filled.
  return std::string(line, veskar::formatThingLine(line, veskar::IndexColumn(index), thing, veskar::listingFieldTable()));
}

TEST(FormatThingLine, LinesUpUnderTheColumnHeader) {
  EXPECT_EQ(lineOf(0, {96, -352, 90, 1, 7}),
            "     0     96   -352     90      1      7   | X | X | X |   |   |");
  // 28 is 4 + 8 + 16, which marks the last three columns; the 16 also adds the trailing word.
  EXPECT_EQ(lineOf(1, {-64, 128, 270, 9, 28}),
            "     1    -64    128    270      9     28   |   |   | X | X | X |  Multi");
  EXPECT_EQ(lineOf(32768, {-32768, 32767, -1, -1, 8}),
            " 32768 -32768  32767     -1     -1      8   |   |   |   | X |   |");
  // A seven-digit index widens its column and shifts the rest of the row instead of being cut.
  EXPECT_EQ(lineOf(1234567, {0, 0, 0, 0, 0}),
            "1234567      0      0      0      0      0   |   |   |   |   |   |");
}

// The index column counted up agrees with "%6i" line after line, where it
// widens included.
TEST(IndexColumn, CountsAsPrintfFormats) {
  veskar::IndexColumn column;
  char expected[32];
  // The column advances in the loop header, so indexes skipped by the continue below are still
  // counted. The range ends past 1000000, where the text grows from six characters to seven.
  for (uint32_t index = 0; index <= 1000100; ++index, column.next()) {
    // The middle changes no width: a sample of it.
    if (index > 1100 && index < 999000 && index % 997 != 0) continue;
    std::snprintf(expected, sizeof expected, "%6u", index);
    ASSERT_EQ(column.text(), expected) << index;
  }
}

// Flag bits 1, 2 and 4 each feed one count, so type 0 reaches {1, 1, 1} from flags 1 and then 6.
// Type 3001 first arrives with flags 8, which adds to no count but still claims its place ahead of
// -1.
TEST(TallyThing, CountsPerGroupInOrderOfFirstAppearance) {
  auto tally = std::make_unique<veskar::TypeTally>();
  for (MapThing thing : std::vector<MapThing>{
           {0, 0, 0, 0, 1}, {0, 0, 0, 3001, 8}, {0, 0, 0, -1, 7}, {0, 0, 0, 0, 6}, {0, 0, 0, 3001, 7}}) {
    veskar::tallyThing(*tally, thing);
  }
  ASSERT_EQ(tally->count(), 3);
  struct Expected {
    int16_t type;
    int32_t counts[3];
  } expected[] = {{0, {1, 1, 1}}, {3001, {1, 1, 1}}, {-1, {1, 1, 1}}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tally->entry(i).type, expected[i].type);
    for (int g = 0; g < 3; ++g) EXPECT_EQ(tally->entry(i).counts[g], expected[i].counts[g]);
  }
  EXPECT_EQ(tally->find(3001), &tally->entry(1));
  EXPECT_EQ(tally->find(5), nullptr);
}

TEST(TallyThing, HasRoomForEveryPossibleType) {
  auto tally = std::make_unique<veskar::TypeTally>();
  // The counter is an int because an int16_t could never pass 32767 to end the loop.
  for (int type = -32768; type <= 32767; ++type) {
    veskar::tallyThing(*tally, {0, 0, 0, static_cast<int16_t>(type), 4});
  }
  // A repeated type must reuse its entry even when every possible type is present: the count stays
  // 65536 and 77 reaches 2.
  veskar::tallyThing(*tally, {0, 0, 0, 77, 4});
  ASSERT_EQ(tally->count(), 65536);
  EXPECT_EQ(tally->entry(0).type, -32768);
  EXPECT_EQ(tally->entry(65535).type, 32767);
  EXPECT_EQ(tally->find(77)->counts[2], 2);
}

struct Scanned {
  std::string listing;
  int tallied = 0;
};

Scanned scan(MapFormat format, const std::string& wadBytes, uint32_t position, uint32_t size) {
  // Declared first, so it is destroyed last, after the reader and writer that use its files.
  TempDir dir;
  writeFile(dir / "in.wad", wadBytes);
  veskar::ByteReader wad = readerOf(dir / "in.wad");
  wad.seek(position);
  veskar::DosWriter listing;
  // EXPECT is used here because ASSERT macros need a function returning void.
  EXPECT_TRUE(openWriter(listing, dir / "thingdat.txt"));
  auto tally = std::make_unique<veskar::TypeTally>();
  veskar::LumpEntry entry;
  entry.filePosition = position;
  entry.size = size;
  veskar::RecordSource records(wad, format, entry);
  EXPECT_TRUE(veskar::scanThings(records, listing, "C:\\Wads\\My.wad", "E3M7", veskar::Game(), *tally));
  // The listing must be closed before it is read back below, or buffered text could be missing.
  EXPECT_TRUE(listing.close());
  return {readFile(dir / "thingdat.txt"), tally->count()};
}

const std::string kListingHead = dos(
    kBannerText +
    "\n\nThing analysis of C:\\Wads\\My.wad  Level: E3M7\n\n"
    "       XCOORD YCOORD  ANGLE   TYPE ATTRIB   |1+2| 3 | 4 | D | M |\n");

TEST(ScanThings, ReadsEveryWholeRecordOfTheLump) {
  // 25 bytes: two 10-byte Doom records and five left over, or one 20-byte Hexen record and the
  // same five. The leftover bytes must not produce a line.
  const std::string twoDoom = doomThing(1, 2, 3, 4, 7) + doomThing(5, 6, 7, 8, 16) + "xxxxx";
  struct Case {
    MapFormat format;
    std::string bytes;
    uint32_t size;
    std::size_t lines;
    int tallied;
  } cases[] = {
      {MapFormat::Doom, "", 0, 0, 0},
      {MapFormat::Doom, "123456789", 9, 0, 0},
      {MapFormat::Doom, twoDoom, 25, 2, 1},  // the second thing is multiplayer-only
      {MapFormat::Hexen, twoDoom, 25, 1, 0},  // raw flags 6: multiplayer-only
      {MapFormat::Doom, twoDoom, 0xFFFFFFFFu, 2, 1},  // runs past the end of the file
      {MapFormat::Hexen, twoDoom.substr(0, 19), 20, 0, 0},
  };
  for (const Case& c : cases) {
    // The four-byte prefix puts the lump at a non-zero offset, so reading from the start of the
    // file would give wrong records.
    Scanned s = scan(c.format, "HEAD" + c.bytes, 4, c.size);
    EXPECT_EQ(s.listing.substr(0, kListingHead.size()), kListingHead);
    EXPECT_EQ(listedThings(s.listing), static_cast<int>(c.lines)) << c.size;
    EXPECT_EQ(s.tallied, c.tallied) << c.size;
  }
  EXPECT_EQ(scan(MapFormat::Doom, "", 0, 0).listing, kListingHead);
}

TEST(ScanThings, ListsMoreThanThirtyTwoThousandRecords) {
  std::string records;
  // 40000 passes the signed 16-bit limit of 32767. Types repeat every 700, so the last record,
  // 39999, has type 99.
  for (int i = 0; i < 40000; ++i) records += doomThing(1, 2, 3, static_cast<int16_t>(i % 700), 7);
  Scanned s = scan(MapFormat::Doom, records, 0, static_cast<uint32_t>(records.size()));
  EXPECT_EQ(listedThings(s.listing), 40000);
  EXPECT_EQ(s.tallied, 700);
  EXPECT_NE(s.listing.find("\r\n 39999      1      2      3     99      7   | X | X | X |   |   |\r\n"),
            std::string::npos);
}

}  // namespace

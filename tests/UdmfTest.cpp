// UDMF levels: the words of TEXTMAP, its things and its errors, and complete
// runs of both programs on UDMF levels and on conversions of binary levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/Fixtures.h"
#include "support/Programs.h"
#include "support/WadBuilder.h"
#include "things/Things.h"
#include "udmf/Number.h"
#include "udmf/ThingReader.h"
#include "udmf/Tokenizer.h"

using namespace veskartest;
using veskar::WordClass;

namespace {

TEST(NumberScanner, ClassesAndValuesOfWords) {
  struct Case {
    std::string word;
    WordClass cls;
    bool inRange;
    int32_t value;
  } cases[] = {
      {"0", WordClass::Integer, true, 0},
      {"-17", WordClass::Integer, true, -17},
      {"+17", WordClass::Integer, true, 17},
      {"010", WordClass::Integer, true, 8},
      {"0x1F", WordClass::Integer, true, 31},
      {"-0X10", WordClass::Integer, true, -16},
      {"2147483647", WordClass::Integer, true, 2147483647},
      {"-2147483648", WordClass::Integer, true, -2147483647 - 1},
      {"2147483648", WordClass::Integer, false, 0},
      {"99999999999999999999", WordClass::Integer, false, 0},
      {"2.5", WordClass::Float, true, 3},
      {"-2.5", WordClass::Float, true, -3},
      {"2.49", WordClass::Float, true, 2},
      {"0.5", WordClass::Float, true, 1},
      {"0.05", WordClass::Float, true, 0},
      {"0.", WordClass::Float, true, 0},
      {"96.000", WordClass::Float, true, 96},
      {"1.056e3", WordClass::Float, true, 1056},
      {"15.0E-1", WordClass::Float, true, 2},
      {"1.4e-0", WordClass::Float, true, 1},
      {"00000000000000000000000000000001.5", WordClass::Float, true, 2},
      {"0.0000000000000000000000000000000000000000000000015e48", WordClass::Float, true, 2},
      {"2147483647.4", WordClass::Float, true, 2147483647},
      {"2147483647.5", WordClass::Float, false, 0},
      {"-2147483648.49", WordClass::Float, true, -2147483647 - 1},
      {"1.0e10", WordClass::Float, false, 0},
      {"1.0e999999999999999999", WordClass::Float, false, 0},
      {"1.0e-999999999999999999", WordClass::Float, true, 0},
      {"skill1", WordClass::Identifier, false, 0},
      {"_x9", WordClass::Identifier, false, 0},
      {"TRUE", WordClass::Identifier, false, 0},
      {"08", WordClass::Keyword, false, 0},
      {"0x", WordClass::Keyword, false, 0},
      {"1e5", WordClass::Keyword, false, 0},
      {".5", WordClass::Keyword, false, 0},
      {"1.5e", WordClass::Keyword, false, 0},
      {"+", WordClass::Keyword, false, 0},
      {"a-b", WordClass::Keyword, false, 0},
      {"9lives", WordClass::Keyword, false, 0},
  };
  for (const Case& c : cases) {
    veskar::NumberScanner scanner;
    for (char ch : c.word) scanner.feed(static_cast<unsigned char>(ch));
    EXPECT_EQ(scanner.wordClass(), c.cls) << c.word;
    if (c.cls != WordClass::Float && c.cls != WordClass::Integer) continue;
    int32_t value = 12345;
    EXPECT_EQ(scanner.value(value), c.inRange) << c.word;
    if (c.inRange) {
      EXPECT_EQ(value, c.value) << c.word;
    }
  }
}

// The numbers' fast path gives what the scanner gives, on the words it
// takes; it reads 16 bytes from the word's first, here digits after the
// word, which must not count.
TEST(NumberScanner, TheFastPathGivesWhatTheScannerGives) {
  struct Case {
    std::string word;
    bool fraction;
    bool taken;
  } cases[] = {
      {"0", false, true},           {"-17", false, true},        {"+17", false, true},
      {"123456789", false, true},   {"-999999999", false, true}, {"1234567890", false, false},
      {"010", false, false},        {"00", false, false},        {"2.5", false, false},
      {"2.5", true, true},          {"-2.5", true, true},        {"2.49", true, true},
      {"0.05", true, true},         {"0.", true, true},          {"96.000", true, true},
      {"-7032.000", true, true},    {"999999999.5", true, true}, {"007.5", true, true},
      {"1234567.123456789", true, false},  // 17 bytes: the scanner's
      {"12345678.1234567", true, true},    {".5", true, false},         {"1.2.3", true, false},
      {"1.5e3", true, false},       {"-", true, false},          {"+.5", true, false},
      {"0x10", false, false},       {"12a", false, false},       {"5-", false, false},
  };
  for (const Case& c : cases) {
    std::string padded = c.word + std::string(32, '9');
    int32_t fast = 12345;
    const bool taken = veskar::commonNumber(std::string_view(padded.data(), c.word.size()), c.fraction, fast);
    EXPECT_EQ(taken, c.taken) << c.word;
    if (!taken) continue;
    veskar::NumberScanner scanner;
    scanner.reset();
    scanner.feed(c.word.data(), c.word.size());
    int32_t value = 0;
    EXPECT_EQ(scanner.wordClass(), c.word.find('.') != std::string::npos ? WordClass::Float : WordClass::Integer) << c.word;
    ASSERT_TRUE(scanner.value(value)) << c.word;
    EXPECT_EQ(fast, value) << c.word;
  }
}

struct Read {
  std::string lines;  // the listing lines of the things, LF-ended
  std::optional<veskar::TextmapError> error;
};

// Reads a TEXTMAP lump of `size` bytes (all of `text` unless given) that
// stands at the end of a file.
Read readTextmap(const std::string& text, std::optional<uint32_t> size = std::nullopt) {
  veskar::ByteReader wad = memoryWad("HEAD" + text);
  wad.seek(4);
  veskar::TextmapThings textmap = veskar::readTextmap(wad, size.value_or(static_cast<uint32_t>(text.size())));
  Read read;
  veskar::KeptThingSource things(textmap.things);
  veskar::MapThing thing;
  for (veskar::IndexColumn index; things.next(thing); index.next()) {
    char line[veskar::kThingLineMax];
    read.lines += std::string(line, veskar::formatThingLine(line, index, thing, veskar::listingFieldTable())) + "\n";
  }
  read.error = textmap.error;
  return read;
}

TEST(ThingReader, WorkedExamples) {
  struct Case {
    std::string textmap;
    std::string lines;
  } cases[] = {
      {"namespace = \"doom\";\nthing { x = 96.0; y = -352.0; angle = 90; type = 1; skill1 = true; skill2 = true; "
       "skill3 = true; skill4 = true; single = true; }\n",
       "     0     96   -352     90      1      7   | X | X | X |   |   |\n"},
      {"THING{X=-64;Y=128;ANGLE=270;TYPE=9;SKILL4=TRUE;AMBUSH=True;}",
       "     0    -64    128    270      9     28   |   |   | X | X | X |  Multi\n"},
      {"thing { type = 3004; x = 2.5; y = -2.5; skill3 = true; single = true; }",
       "     0      3     -3      0   3004      2   |   | X |   |   |   |\n"},
      {"thing { type = 70000; x = 0x10; y = -010; skill1 = true; single = true; }",
       "     0     16     -8      0   4464      1   | X |   |   |   |   |\n"},
      {"// a comment\nthing /* here too */ { type = 2001; x = 1.056e3; y = 0.; single = true; "
       "comment = \"a } { // \\\" b\"; user_score = 08; skill5 = 1; }",
       "     0   1056      0      0   2001      0   |   |   |   |   |   |\n"},
      {"vertex { x = 99999999999; y = 0.0; }\nthing { type = 2007; }",
       "     0      0      0      0   2007     16   |   |   |   |   | X |  Multi\n"},
      // Wider than 16 bits; a key given twice keeps its last value; skill2
      // alone is the easy group; an empty block and a global assignment.
      {"a = b; empty {} thing { type = 1; type = 2; x = 100000; y = -100000; angle = 450; skill2 = true; "
       "single = true; skill2 = false; skill1 = TRUE; }\nthing{type=3;}",
       "     0 100000 -100000    450      2      1   | X |   |   |   |   |\n"
       "     1      0      0      0      3     16   |   |   |   |   | X |  Multi\n"},
      // Words end at braces, quotes and comments; a "/" inside a word stays.
      {"thing{type=5;x=1//c\n;y=2/*c*/;a=b/c;s=\"x\";single=true/**/;}",
       "     0      1      2      0      5      0   |   |   |   |   |   |\n"},
      // The common shapes at their edges: nine digits and a half, a negative
      // half, a lone zero, leading zeros of a float.
      {"thing { type = 017; x = 999999999.5; y = -0.5; angle = 0; single = true; }\n"
       "thing { type = 0; x = 007.5; y = -2.49; angle = -0; single = true; }",
       "     0 1000000000     -1      0     15      0   |   |   |   |   |   |\n"
       "     1      8     -2      0      0      0   |   |   |   |   |   |\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    Read read = readTextmap(c.textmap);
    EXPECT_FALSE(read.error) << c.textmap << ": " << read.error->reason;
    EXPECT_EQ(read.lines, c.lines) << c.textmap;
  }
  // A lump of size 0 is empty wherever it stands, even past the file's end.
  EXPECT_FALSE(readTextmap("", 0).error);
}

// 64 KiB, a comment with ";\n}\n" where the next filling's "type = 1" ends.
std::string staleBytesAfterTheEnd() {
  std::string first(65536, ' ');
  first.replace(0, 2, "/*");
  first.replace(17, 4, ";\n}\n");
  first.replace(65534, 2, "*/");
  return first + "thing\n{\ntype = 1";
}

TEST(ThingReader, ErrorsTheirLinesAndReasons) {
  const std::string longString = "s = \"" + std::string(200000, 'x') + "\nabc";
  const char* kFlag = "a flag must be true or false";
  const char* kInteger = "type and angle must be integers";
  const char* kNumber = "x and y must be numbers";
  const char* kRange = "a number outside the signed 32-bit range";
  const char* kInBlock = "the lump ends inside a block";
  const char* kInAssignment = "the lump ends inside an assignment";
  const char* kPastEnd = "the lump runs past the end of the file";
  struct Case {
    const char* kind;
    std::string textmap;
    uint32_t line;
    std::string reason;
    std::optional<uint32_t> size = std::nullopt;
  } cases[] = {
      {"flag not a boolean", "thing { type = 3001; x = 0; y = 0; skill1 = 1; }", 1, kFlag},
      {"flag given a string", "thing { type = 1;\nsingle = \"true\"; }", 2, kFlag},
      {"friend not a boolean", "thing { type = 1;\nfriend = yes; }", 2, kFlag},
      {"type a float", "thing {\ntype = 1.0; }", 2, kInteger},
      {"angle a float", "thing { type = 1; angle =\n 90.0; }", 2, kInteger},
      {"x a keyword", "thing { type = 1; x = 08; }", 1, kNumber},
      {"x out of range after rounding", "thing { type = 1; x = 2147483647.5; y = 0; }", 1, kRange},
      {"type out of range", "\n\nthing { type = 4294967296; }", 3, kRange},
      {"y below the range", "thing { type = 1; y = -2147483649; }", 1, kRange},
      {"thing without type", "thing\n{\n  x = 0;\n  y = 0;\n}\n", 5, "a thing without type"},
      {"a missing ;", "thing { type = 1 x = 0; }", 1, "expected ; after the value"},
      {"a missing =", "thing { type 1; }", 1, "expected = after the key"},
      {"nested blocks", "thing { type = 1;\n inner { } }", 2, "blocks do not nest"},
      {"a key that is no word of a key", "thing { 9-x = 1; }", 1, "expected a key or }"},
      {"a value that is a brace", "a =\n{", 2, "expected a value after ="},
      {"a stray }", "x = 1;\n}", 2, "expected a key or a block name"},
      {"a stray ;", ";", 1, "expected a key or a block name"},
      {"a name then a string", "x \"y\";", 1, "expected = or { after the name"},
      {"an unterminated string", "thing { type = 1; comment = \"never\nclosed; }", 1, "unterminated string"},
      {"an unterminated comment", "x = 1;\n/* never\n closed", 2, "unterminated comment"},
      {"the lump ends inside a block", "thing {\ntype = 1;\n", 2, kInBlock},
      {"the lump ends inside an assignment", "x = 1;\nthing { type = 1; } y =", 2, kInAssignment},
      {"the lump ends after a name", "x", 1, kInAssignment},
      // The lump is 10 bytes longer than the file holds: the line of the
      // file's last byte.
      {"the lump runs past the end of the file", "thing { type = 1; }\n\nthing { type = 2; }", 3, kPastEnd, 49},
      {"past the end, ending in a line feed", "x = 1;\ny = 2;\n", 2, kPastEnd, 100},
      {"past the end inside a string", longString, 2, kPastEnd, static_cast<uint32_t>(longString.size() + 1)},
      {"an earlier error stands first", "x = ;\nthing { type = 1; }", 1, "expected a value after =", 100},
      {"past the end with nothing there", "", 1, kPastEnd, 8},
      // A word is judged by all of its bytes, however long.
      {"a keyword behind 63 zeros", "thing { type = 1; x = " + std::string(63, '0') + "5/x; }", 1, kNumber},
      {"a long float out of range", "thing { type = 1; y = " + std::string(80, '9') + ".0; }", 1, kRange},
      // Lines as editors write them, one assignment each.
      {"a key with a dot", "thing\n{\ntype = 1;\nty.pe = 1;\n}\n", 4, "expected a key or }"},
      {"a key with a minus", "thing\n{\n1-type = 1;\n}\n", 3, "expected a key or }"},
      {"a key byte that folds onto a digit", "thing\n{\ntype = 1;\nskill\x11 = true;\n}\n", 4, "expected a key or }"},
      {"no value", "thing\n{\ntype = 1;\nx = 1 ;\ny = ;\n}\n", 5, "expected a value after ="},
      {"a flag not a boolean", "thing\r\n{\r\ntype = 1;\r\nambush = 1;\r\n}\r\n", 4, kFlag},
      {"the lump ends after the value", "thing\n{\ntype = 1", 3, kInAssignment},
      {"the lump ends after the ;", "thing\n{\ntype = 1;", 3, kInBlock},
      // The buffer's second filling ends after "type = 1"; the bytes the
      // first filling left after it (";\n}\n", in a comment) are no part of it.
      {"the lump ends where an earlier filling had more", staleBytesAfterTheEnd(), 5, kInAssignment},
  };
  for (const Case& c : cases) {
    Read read = readTextmap(c.textmap, c.size);
    ASSERT_TRUE(read.error) << c.kind;
    EXPECT_EQ(read.error->line, c.line) << c.kind << ": " << read.error->reason;
    EXPECT_EQ(read.error->reason, c.reason) << c.kind;
  }
}

// The runs of key and word bytes, judged 16 at a time, end where the byte
// table ends them: every byte after runs of every length up to 40.
TEST(ThingReader, RunsEndWhereTheByteTableEndsThem) {
  using veskar::textmap::kClasses;
  for (unsigned char cls : {veskar::textmap::kIdentifierByte, veskar::textmap::kWordByte}) {
    for (int stop = 0; stop < 256; ++stop) {
      for (std::size_t length = 0; length <= 40; ++length) {
        // Padded as the tokenizer's buffer is, the sentinel after the run.
        std::string bytes(length, 'k');
        bytes += static_cast<char>(stop);
        bytes += std::string(40, static_cast<char>(veskar::textmap::kSentinel));
        const bool goesOn = kClasses.of[stop] & cls;
        const std::size_t expected = length + (goesOn ? 1 : 0);
        ASSERT_EQ(veskar::textmap::runLength(reinterpret_cast<const unsigned char*>(bytes.data()), cls), expected)
            << "class " << int(cls) << ", byte " << stop << " after " << length;
      }
    }
  }
}

// Words, strings, comments and line ends that the reader's 64 KiB buffer
// cuts, and words longer than any buffer.
TEST(ThingReader, TokensAcrossTheBufferBoundary) {
  constexpr std::size_t kBuffer = 65536;
  // Filler of white space that brings the text after it to `offset`.
  auto at = [](std::size_t offset, const std::string& text) { return std::string(offset, ' ') + text; };
  const std::string line17 = "     0      0      0      0     15     16   |   |   |   |   | X |  Multi\n";
  struct Case {
    const char* kind;
    std::string textmap;
    std::string lines;
  } cases[] = {
      // "type = " then 63 zeros and 17: the word crosses the boundary and
      // stays octal 017.
      {"a word across", at(kBuffer - 70, "thing { type = " + std::string(63, '0') + "17; }"), line17},
      {"a key across", at(kBuffer - 3, "thing { type = 017; }"), line17},
      {"a comment across", at(kBuffer - 1, "/* } */ thing { type = 017; }"), line17},
      {"a line comment across", at(kBuffer - 1, "// }\nthing { type = 017; }"), line17},
      {"a string across", at(kBuffer - 4, "s = \"}\\\"\"; thing { type = 017; }"), line17},
      {"a slash ending the buffer", at(kBuffer - 5, "k = a/b; thing { type = 017; }"), line17},
      {"a key of 100 bytes", "thing { " + std::string(100, 'k') + " = 1; type = 017; }", line17},
      {"a block name of 70 bytes", std::string(70, 'b') + " { x = 1; } thing { type = 017; }", line17},
      {"a word of a megabyte", "k = " + std::string(1 << 20, '7') + "; thing { type = 017; }", line17},
  };
  for (const Case& c : cases) {
    Read read = readTextmap(c.textmap);
    EXPECT_FALSE(read.error) << c.kind << ": " << read.error->reason << " at " << read.error->line;
    EXPECT_EQ(read.lines, c.lines) << c.kind;
  }
  // A CR LF cut by the boundary is one line end: the error is on line 3.
  const std::string crlf = std::string(kBuffer - 2, ' ') + "\r\n" + "\r\n" + "thing { }";
  ASSERT_TRUE(readTextmap(crlf).error);
  EXPECT_EQ(readTextmap(crlf).error->line, 3u);
  const std::string crlfSplit = std::string(kBuffer - 1, ' ') + "\r\n" + "x\n=\n;";
  ASSERT_TRUE(readTextmap(crlfSplit).error);
  EXPECT_EQ(readTextmap(crlfSplit).error->line, 4u);
}

// Lines as editors write them, one assignment each, are read whole; each
// case gives the things the same text gives with its line ends made blanks,
// which is read token by token.
TEST(ThingReader, EditorLinesReadAsTheirTokensAre) {
  const std::string cases[] = {
      "thing // 0\n{\nx = -5.500;\ny = 2.5;\nangle = 90;\ntype = 3004;\nskill3 = true;\nsingle = true;\n}\n",
      "thing // 0\r\n{\r\nx = -5.500;\r\ny = 2.5;\r\ntype = 3004;\r\nSKILL1 = TRUE;\r\ncoop = true;\r\n}\r\n",
      // More than one on a line, a comment after the ";", blanks before it.
      "thing\n{\ntype = 1; x = 2;\ny = 3; /* c */\nangle = 4 ;\nskill2 = true;\n}\n",
      // The ";" at the 16th byte and at the 17th; a word of other bytes.
      "thing\n{\nangle = 1234567;\ntype = 2;\n}\nthing\n{\nangle = 12345678;\ntype = 0x10;\nx = 1.5e1;\n}\n",
      // Keys that are no thing keys, of up to 8 bytes.
      "thing\n{\ntype = 5;\nuser_k = 1;\nskill = true;\nskill5 = 1;\nclass1x = 2;\nxy = -1;\ntypetype = 7;\n}\n",
      // Flags of the games given other words, which leave them unset.
      "thing\n{\ntype = 7;\ncoop = true;\ncoop = 1;\ndm = TRUE;\nclass1 = yes;\nclass2 = true;\n}\n",
      // Lines that start with blanks, and blank lines.
      "thing\n{\n  type = 6;\n\n\tx = 7;\n   \n}\n",
      // A key that holds a thing key, glued to its "=": no thing key.
      "thing\n{\ntype = 3;\ntypeq= 5;\nx =7;\ny= 8;\ntypes = 9;\n}\n",
      // A map editor's own flags, keys that start with a digit; a block name too.
      "thing\n{\ntype = 8;\n1 = true;\n4 = true;\n2type = 0x10;\nskill4 = true;\n}\n3d\n{\n1 = 1;\n}\n",
  };
  // And a text made at random of every kind of line, from a fixed seed.
  std::vector<std::string> texts(std::begin(cases), std::end(cases));
  {
    std::mt19937 random(20270102);
    const char* const flags[] = {"skill1", "skill2", "skill3", "skill4", "single", "ambush", "friend", "coop", "dm",
                                 "class1", "SKILL3", "Friend"};
    const char* const numbers[] = {"type", "x", "y", "angle", "X", "Type"};
    const char* const others[] = {"typeq", "1", "skill", "user_hp", "xx", "arg0", "special", "comment", "id"};
    const char* const values[] = {"0", "-17", "0x1F", "010", "12345678", "2.5", "-0.5", "1.5e1", "96.000"};
    const char* const words[] = {"true", "false", "TRUE", "\"text\"", "7", "-3.25", "word", "0x10"};
    std::string text;
    for (int thing = 0; thing < 1500; ++thing) {
      text += "thing // " + std::to_string(thing) + "\n{\n";
      text += std::string("type = ") + values[random() % 3] + ";\n";
      for (int line = 0, lines = static_cast<int>(random() % 9); line < lines; ++line) {
        const char* const space = random() % 7 == 0 ? "  " : " ";
        switch (random() % 3) {
          case 0: text += std::string(flags[random() % 12]) + space + "=" + space + (random() % 2 ? "true" : "FALSE"); break;
          case 1: {
            const char* key = numbers[random() % 6];
            const bool whole = std::string(key) == "type" || std::string(key) == "Type" || std::string(key) == "angle";
            text += std::string(key) + " = " + values[random() % (whole ? 5 : 9)];
            break;
          }
          default: text += std::string(others[random() % 9]) + " = " + words[random() % 8]; break;
        }
        text += random() % 5 == 0 ? "; // note\n" : random() % 11 == 0 ? ";\r\n" : ";\n";
      }
      text += "}\n";
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    std::string oneLine = text;
    // A line comment becomes a block comment, then the line ends blanks.
    for (std::size_t at; (at = oneLine.find("//")) != std::string::npos;) {
      oneLine.replace(at, 2, "/*");
      oneLine.insert(oneLine.find_first_of("\r\n", at), "*/");
    }
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    std::replace(oneLine.begin(), oneLine.end(), '\r', ' ');
    const Read lines = readTextmap(text), tokens = readTextmap(oneLine);
    ASSERT_FALSE(lines.error) << text << lines.error->reason;
    ASSERT_FALSE(tokens.error) << oneLine << tokens.error->reason;
    EXPECT_FALSE(lines.lines.empty()) << text;
    EXPECT_EQ(lines.lines, tokens.lines) << text;
  }
}

// Runs of both programs on UDMF levels.
class UdmfTest : public ProgramTest {
 protected:
  void SetUp() override { writeFile(dir / "veskar3x.dat", "Zombieman\n3004 0 0 50 20\nImp\n3001 0 0 0 60\n!\n"); }
  std::vector<std::string> outputFiles() {
    std::vector<std::string> names;
    for (const std::string& name : dir.fileNames()) {
      if (name != "level.wad" && name != "veskar3x.dat") names.push_back(name);
    }
    return names;
  }
};

const std::string kOpened = "Opened file: level.wad\n\nLevel Address Found\n";

TEST_P(UdmfTest, AUdmfLevelIsReadNeverTheNextLevelsThings) {
  writeFile(dir / "level.wad",
            WadBuilder()
                .lump("MAP01")
                .lump("TEXTMAP", "namespace = \"zdoom\";\nthing { type = 3004; x = 1; y = 2; skill3 = true; single = true; }")
                .lump("ZNODES")
                .lump("BEHAVIOR", "ACS")
                .lump("ENDMAP")
                .lump("MAP02")
                .lump("THINGS", doomThing(5, 6, 7, 3001, 7))
                .build());
  RunResult result = run({"level.wad", "map01"});
  EXPECT_EQ(result.console, kBannerLine + kOpened +
                                "TEXTMAP Entry Found\nWriting data to MAP01.txt\nWriting data to MAP01.sum\n");
  EXPECT_EQ(result.status, 0);
  const std::string listing = readFile(dir / "thingdat.txt");
  EXPECT_NE(listing.find(dos("     0      1      2      0   3004      2   |   | X |   |   |   |\n")), std::string::npos);
  EXPECT_EQ(listedThings(listing), 1);
  EXPECT_NE(readFile(dir / "MAP01.txt").find("Zombieman"), std::string::npos);
  EXPECT_EQ(readFile(dir / "MAP01.txt").find("Imp"), std::string::npos);
}

TEST_P(UdmfTest, ErrorsEndTheRunBeforeAnyOutputFile) {
  struct Case {
    const char* kind;
    std::string textmap;
    std::string line;
  } cases[] = {
      {"grammar", "thing { type = 1 x = 0; }", "1"},
      {"wrong kind", "\nthing { type = 3001; skill1 = 1; }", "2"},
      {"out of range", "thing { type = 1; x = 2147483647.5; y = 0; }", "1"},
      {"no type", "thing\n{\n  x = 0;\n  y = 0;\n}\n", "5"},
      {"unterminated string", "thing { type = 1; comment = \"never\nclosed; }", "1"},
  };
  writeFile(dir / "MAP01.txt", "an earlier report");
  for (const Case& c : cases) {
    writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("TEXTMAP", c.textmap).lump("ENDMAP").build());
    RunResult result = run({"level.wad", "map01"});
    const std::string expected = kBannerLine + kOpened + "TEXTMAP Entry Found\nTEXTMAP error in MAP01 at line " + c.line + ": ";
    EXPECT_EQ(result.console.substr(0, expected.size()), expected) << c.kind;
    EXPECT_EQ(result.console.substr(result.console.size() - 2), "\n\n") << c.kind;
    EXPECT_EQ(std::count(result.console.begin() + static_cast<std::ptrdiff_t>(expected.size()), result.console.end(), '\n'), 2)
        << c.kind;
    EXPECT_EQ(result.status, 1) << c.kind;
    EXPECT_EQ(outputFiles(), std::vector<std::string>{"MAP01.txt"}) << c.kind;
    EXPECT_EQ(readFile(dir / "MAP01.txt"), "an earlier report") << c.kind;
  }
  // The lump runs past the end of the file: the line of its last byte.
  writeFile(dir / "level.wad", WadBuilder().entry("MAP01", 0, 0).entry("TEXTMAP", 44, 1000).build() + "x = 1;\n\ny");
  RunResult cut = run({"level.wad", "map01"});
  EXPECT_EQ(cut.console.substr(0, cut.console.find(": ", cut.console.find("TEXTMAP error"))),
            kBannerLine + kOpened + "TEXTMAP Entry Found\nTEXTMAP error in MAP01 at line 3");
  EXPECT_EQ(cut.status, 1);
}

// A binary level and its UDMF conversion give the same three files; only
// the console line that names the lump differs.
void expectSameFilesAsConverted(const std::string& program, const std::string& wadBytes, bool hexen,
                                const std::vector<std::string>& levels, const std::string& definitions) {
  TempDir binary, udmf;
  writeFile(binary / "level.wad", wadBytes);
  writeFile(udmf / "level.wad", convertToUdmf(wadBytes, hexen));
  for (const TempDir* d : {&binary, &udmf}) writeFile(*d / "veskar3x.dat", definitions);
  for (const std::string& level : levels) {
    RunResult fromBinary = runProgram(program, {"level.wad", level}, binary.path());
    RunResult fromUdmf = runProgram(program, {"level.wad", level}, udmf.path());
    ASSERT_EQ(fromBinary.status, 0) << level << fromBinary.console;
    EXPECT_EQ(fromUdmf.status, 0) << level << fromUdmf.console;
    std::string expectedConsole = fromBinary.console;
    expectedConsole.replace(expectedConsole.find("THINGS Entry Found"), 6, "TEXTMAP");
    EXPECT_EQ(fromUdmf.console, expectedConsole) << level;
    for (const std::string& file : {std::string("thingdat.txt"), level + ".txt", level + ".sum"}) {
      EXPECT_EQ(readFile(udmf / file), readFile(binary / file)) << program << " " << level << " " << file;
    }
  }
}

TEST(UdmfConversion, TheBundledSampleGivesTheSameFiles) {
  const std::string sample = readFile(sourceDir() / "data" / "sample" / "sample.wad");
  // MAP01 is in the Doom format: both programs read its conversion alike.
  const std::string doomDefinitions = readFile(sourceDir() / "data" / "doom" / "veskar3x.dat");
  expectSameFilesAsConverted(veskarPath(), sample, false, {"MAP01"}, doomDefinitions);
  // MAP02 is in the Hexen format.
  const std::string hexenDefinitions = readFile(sourceDir() / "data" / "hexen" / "veskar3x.dat");
  expectSameFilesAsConverted(veskarhxPath(), sample, true, {"MAP02"}, hexenDefinitions);
}

TEST(UdmfConversion, EveryFreedoomLevelGivesTheSameFiles) {
  const std::filesystem::path wads = "/usr/share/games/doom";
  if (!std::filesystem::exists(wads / "freedoom2.wad")) GTEST_SKIP() << "the freedoom package is not installed";
  const std::string definitions = readFile(sourceDir() / "data" / "doom" / "veskar3x.dat");
  for (const char* name : {"freedoom1.wad", "freedoom2.wad"}) {
    const std::string wad = readFile(wads / name);
    std::vector<std::string> levels;
    for (int episode = 1; episode <= 4; ++episode) {
      for (int map = 1; map <= 9; ++map) levels.push_back("E" + std::to_string(episode) + "M" + std::to_string(map));
    }
    if (std::string(name) == "freedoom2.wad") {
      levels.clear();
      for (int map = 1; map <= 32; ++map) levels.push_back((map < 10 ? "MAP0" : "MAP") + std::to_string(map));
    }
    // veskar reads the binary levels and their conversions alike; veskarhx
    // refuses the conversions, whose namespace is "doom".
    TempDir udmf;
    writeFile(udmf / "level.wad", convertToUdmf(wad, false));
    writeFile(udmf / "veskar3x.dat", definitions);
    expectSameFilesAsConverted(veskarPath(), wad, false, levels, definitions);
    for (const std::string& level : levels) {
      RunResult byVeskarhx = runProgram(veskarhxPath(), {"level.wad", level}, udmf.path());
      EXPECT_EQ(byVeskarhx.console, kBannerLine + "Opened file: level.wad\n\nLevel Address Found\nTEXTMAP Entry Found\n" +
                                        level + " is in the Doom map format: use VESKAR\n\n")
          << name << " " << level;
      EXPECT_EQ(byVeskarhx.status, 1);
    }
  }
}

TEST_P(UdmfTest, TheNamespaceTellsTheGame) {
  struct Case {
    const char* assignment;
    bool doomGame, hexenGame;
  } cases[] = {
      {"namespace = \"doom\";", true, false},     {"NameSpace = \"Heretic\";", true, false},
      {"namespace = \"STRIFE\";", true, false},   {"namespace = \"chex\";", true, false},
      {"namespace = \"Hexen\";", false, true},    {"namespace = \"zdoom\";", false, false},
      {"namespace = \"doom2\";", false, false},   {"", false, false},
      {"namespace = \"doom\"; namespace = \"eternity\";", false, false},  // the last holds
  };
  for (const Case& c : cases) {
    const std::string text = std::string(c.assignment) + "\nthing { type = 1; skill1 = true; single = true; }\n";
    writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("TEXTMAP", text).lump("ENDMAP").build());
    const bool refused = hexen() ? c.doomGame : c.hexenGame;
    const std::string refusal = hexen() ? "MAP01 is in the Doom map format: use VESKAR\n\n"
                                        : "MAP01 is in the Hexen map format: use VESKARHX\n\n";
    RunResult one = run({"level.wad", "map01"});
    EXPECT_EQ(one.status, refused ? 1 : 0) << c.assignment;
    if (refused) {
      EXPECT_EQ(one.console, kBannerLine + kOpened + "TEXTMAP Entry Found\n" + refusal)
          << c.assignment;
    }
    RunResult all = run({"level.wad", "/A"});
    EXPECT_EQ(all.status, refused ? 1 : 0) << c.assignment;
    EXPECT_EQ(all.console.find(refusal) != std::string::npos, refused) << c.assignment;
    // A TEXTMAP error stands before the refusal.
    if (refused) {
      writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("TEXTMAP", text + "thing {").build());
      EXPECT_NE(run({"level.wad", "map01"}).console.find("TEXTMAP error in MAP01 at line 3"), std::string::npos);
    }
  }
}

TEST_P(UdmfTest, AnEmptyTextmapHasNoThings) {
  writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("textmap").lump("ENDMAP").build());
  RunResult result = run({"level.wad", "map01"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(listedThings(readFile(dir / "thingdat.txt")), 0);
  EXPECT_NE(readFile(dir / "MAP01.txt").find("No Unknowns Found"), std::string::npos);
}

// Map editors write their own flags as keys of digits; the engines read
// them as unknown keys, and so does each program, in both modes.
TEST_P(UdmfTest, AnEditorsOwnFlagsAreUnknownKeys) {
  const std::string text =
      "namespace = \"zdoom\";\nthing // 0\n{\ntype = 3004;\nskill3 = true;\nsingle = true;\n1 = true;\n"
      "4 = true;\n}\n";
  writeFile(dir / "level.wad", WadBuilder().lump("MAP01").lump("TEXTMAP", text).lump("ENDMAP").build());
  RunResult one = run({"level.wad", "map01"});
  EXPECT_EQ(one.status, 0) << one.console;
  EXPECT_EQ(listedThings(readFile(dir / "thingdat.txt")), 1);
  EXPECT_NE(readFile(dir / "MAP01.txt").find("Zombieman"), std::string::npos);
  RunResult all = run({"level.wad", "/A"});
  EXPECT_EQ(all.status, 0) << all.console;
}

INSTANTIATE_TEST_SUITE_P(Programs, UdmfTest, ::testing::ValuesIn(kPrograms), programName);

}  // namespace

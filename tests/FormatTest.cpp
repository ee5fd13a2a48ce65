#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "io/DosWriter.h"
#include "io/Format.h"
#include "support/Fixtures.h"

using veskar::appendField6;
using veskar::fixed2;

TEST(Fixed2, RoundsTheExactValueWithTiesToEven) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {17.0 / 8, "2.12"},   {19.0 / 8, "2.38"},     {1.0 / 8, "0.12"},    {3.0 / 8, "0.38"},
      {-17.0 / 8, "-2.12"}, {0.0, "0.00"},          {-0.0, "-0.00"},      {250.0, "250.00"},
      {-0.001, "-0.00"},    {0.005, "0.01"},        {1.005, "1.00"},      {2.675, "2.67"},
      {1000.0, "1000.00"},  {1.0 / 3, "0.33"},      {2.0 / 3, "0.67"},    {99.995, "100.00"},
      {9007199254740993.0 * 512, "4611686018427387904.00"}, {5e-324, "0.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixed2(c.value), c.text) << c.value;
}

TEST(Fixed2, AgreesWithTheCLibraryOnQuotientsOfSums) {
#ifdef _WIN32
  GTEST_SKIP() << "the C library's \"%.2f\" there is no exact reference";
#endif
  // glibc's "%.2f" is exact with ties to even: a reference for this platform.
  std::mt19937_64 random(42);
  std::uniform_int_distribution<int64_t> sums(-3000000, 3000000);
  for (int i = 0; i < 200000; ++i) {
    int64_t points = sums(random) / (i % 7 == 0 ? 1000 : 1);
    if (points == 0) points = 1;
    double value = static_cast<double>(sums(random)) / static_cast<double>(points);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f", value);
    ASSERT_EQ(fixed2(value), expected) << value;
  }
}

TEST(AppendField6, AgreesWithPrintfOnEverySixteenBitValueAndAtTheEdges) {
  auto check = [](int64_t v) {
    char buffer[32], expected[32];
    std::snprintf(expected, sizeof expected, "%6lld", static_cast<long long>(v));
    ASSERT_EQ(std::string(buffer, appendField6(buffer, v)), expected) << v;
  };
  for (int64_t v = -32768; v <= 65535; ++v) check(v);
  // Where the six fixed steps give way to the general conversion, and the
  // widest values a UDMF coordinate or a thing index can take.
  for (int64_t v : {99999LL, -99999LL, -100000LL, 999999LL, 1000000LL, 2147483647LL, -2147483648LL,
                    4294967295LL, -9223372036854775807LL - 1}) {
    check(v);
  }
}

// Texts written in blocks come out as written a character at a time would:
// every "\n" as CR LF, across the 1 MiB buffer's edge too, and raw bytes kept.
TEST(DosWriter, WritesLineEndsAsCrLfAcrossTheBuffersEdge) {
  veskartest::TempDir dir;
  veskar::DosWriter writer;
  ASSERT_TRUE(veskartest::openWriter(writer, dir / "out.txt"));
  // A first line whose CR LF falls on the buffer's edge, then pieces of up
  // to 300 KiB with line ends at random places.
  constexpr std::size_t kEdge = 1u << 20;
  writer.write(std::string(kEdge - 1, 'b') + "\n");
  std::string expected = std::string(kEdge - 1, 'b') + "\r\n";
  std::mt19937 random(7);
  for (std::size_t total = 0; total < 3 * kEdge;) {
    std::string piece(random() % (300 << 10) + 1, 'a');
    for (int i = 0; i < 20; ++i) piece[random() % piece.size()] = '\n';
    writer.write(piece);
    writer.writeBytes("\n!");
    for (char c : piece) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    expected += "\n!";
    total += piece.size();
  }
  ASSERT_TRUE(writer.close());
  EXPECT_TRUE(veskartest::readFile(dir / "out.txt") == expected);
}

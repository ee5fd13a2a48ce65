// In-process timings of the per-thing work: decoding, formatting a listing
// line, tallying; and of the ratio formatting.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "io/Format.h"
#include "things/Things.h"

namespace {

void BM_FormatThingLine(benchmark::State& state) {
  char line[veskar::kThingLineMax];
  veskar::MapThing thing{-1234, 5678, 270, 3004, 23};
  uint32_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(veskar::formatThingLine(line, index++, thing));
  }
}
BENCHMARK(BM_FormatThingLine);

// Lines of things with random coordinates, angles, types and flags, as a
// real level has them: the digit counts vary from line to line.
void BM_FormatRandomThingLines(benchmark::State& state) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-8192, 8191), type(1, 3999), flags(0, 31);
  std::vector<veskar::MapThing> things(4096);
  for (veskar::MapThing& t : things) {
    t = {coordinate(random), coordinate(random), 45 * (flags(random) % 8), static_cast<int16_t>(type(random)),
         static_cast<int16_t>(flags(random))};
  }
  char line[veskar::kThingLineMax];
  uint32_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(veskar::formatThingLine(line, index, things[index & 4095]));
    ++index;
  }
}
BENCHMARK(BM_FormatRandomThingLines);

void BM_DecodeAndTally(benchmark::State& state) {
  auto tally = std::make_unique<veskar::TypeTally>();
  unsigned char record[10] = {1, 2, 3, 4, 5, 6, 0xBC, 0x0B, 7, 0};
  for (auto _ : state) {
    record[6] = static_cast<unsigned char>(record[6] + 1);
    veskar::MapThing thing = veskar::decodeMapThing(veskar::MapFormat::Doom, record);
    veskar::tallyThing(*tally, thing);
  }
}
BENCHMARK(BM_DecodeAndTally);

void BM_Fixed2(benchmark::State& state) {
  double value = 17.0 / 8;
  for (auto _ : state) {
    benchmark::DoNotOptimize(veskar::fixed2(value));
    value += 0.01;
  }
}
BENCHMARK(BM_Fixed2);

}  // namespace

// In-process timings of the per-thing work: decoding, formatting a listing
// line, tallying; and of the ratio formatting.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "EditorTextmap.h"
#include "PatchText.h"
#include "dehacked/Patch.h"
#include "io/Format.h"
#include "things/Things.h"
#include "udmf/ThingReader.h"

namespace {

void BM_FormatThingLine(benchmark::State& state) {
  char line[veskar::kThingLineMax];
  veskar::MapThing thing{-1234, 5678, 270, 3004, 23};
  veskar::IndexColumn index;
  const char* table = veskar::listingFieldTable();
  // Levels of a million things, one after the other.
  for (uint32_t i = 1; state.KeepRunning(); ++i) {
    benchmark::DoNotOptimize(veskar::formatThingLine(line, index, thing, table));
    index.next();
    if (i % 1000000 == 0) index = veskar::IndexColumn();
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
  const char* table = veskar::listingFieldTable();
  veskar::IndexColumn index;
  for (uint32_t i = 1; state.KeepRunning(); ++i) {
    benchmark::DoNotOptimize(veskar::formatThingLine(line, index, things[i & 4095], table));
    index.next();
    if (i % 1000000 == 0) index = veskar::IndexColumn();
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

// Reads a patch into the table, in the pieces the driver feeds.
void readPatch(benchmark::State& state, const std::string& patch) {
  for (auto _ : state) {
    veskar::ThingTable table = veskar::ThingTable::standard();
    veskar::PatchReader reader(table);
    for (std::size_t at = 0; at < patch.size(); at += 65536) reader.feed(std::string_view(patch).substr(at, 65536));
    reader.finish();
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * patch.size()));
}

// The 1 MB patch of the benchmark's inputs.
void BM_ReadPatch(benchmark::State& state) { readPatch(state, bench::patchText(1 << 20)); }
BENCHMARK(BM_ReadPatch);

// Reads a TEXTMAP of 100,000 things as map editors write it, from a file.
void BM_ReadEditorTextmap(benchmark::State& state) {
  const std::string textmap = bench::editorTextmap(100000, 300);
  std::FILE* file = std::tmpfile();
  std::fwrite(textmap.data(), 1, textmap.size(), file);
  veskar::ByteReader wad(file);
  for (auto _ : state) {
    wad.seek(0);
    veskar::TextmapThings things = veskar::readTextmap(wad, static_cast<uint32_t>(textmap.size()));
    benchmark::DoNotOptimize(things);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textmap.size()));
}
BENCHMARK(BM_ReadEditorTextmap);

// A patch of 1 MB that is nearly all Thing sections' used fields.
void BM_ReadDensePatch(benchmark::State& state) {
  std::string patch;
  for (int n = 0; patch.size() < (1 << 20); ++n) {
    const int thing = 1 + n % 400;
    patch += "Thing " + std::to_string(thing) + " (Monster " + std::to_string(n) + ")\n";
    if (thing > 145) patch += "ID # = " + std::to_string(20000 + thing) + "\n";
    patch += "Hit points = " + std::to_string(50 + n % 900) + "\nSpeed = 8\nWidth = 1310720\n";
    patch += "Bits = SOLID+SHOOTABLE+COUNTKILL\n\nFrame 12\nSprite number = 12\nDuration = 4\n\nText 4 4\nIMPXTROO\n\n";
  }
  readPatch(state, patch);
}
BENCHMARK(BM_ReadDensePatch);

void BM_Fixed2(benchmark::State& state) {
  double value = 17.0 / 8;
  for (auto _ : state) {
    benchmark::DoNotOptimize(veskar::fixed2(value));
    value += 0.01;
  }
}
BENCHMARK(BM_Fixed2);

}  // namespace

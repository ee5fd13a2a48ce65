// The shipped definition files and the bundled sample.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "defs/Definitions.h"
#include "io/ByteReader.h"
#include "io/Files.h"
#include "support/Fixtures.h"
#include "support/TestSupport.h"
#include "things/Things.h"
#include "wad/Wad.h"

using namespace veskartest;

namespace {

// Checks the shipped definition tables and the bundled sample WAD. The table tests load a game's
// rows from the reference CSV and its definition file through the library, then compare the two by
// type. The sample tests read the WAD's THINGS records directly, rebuild the WAD with its
// generator, run the programs on it, and compare golden files of two of its levels with each
// other. The Freedoom test runs the program in a temporary directory and is skipped where the
// package is absent.
struct Reference {
  int type;
  std::string name;
  int health, armor, ammo, points;
  bool listed;
};

// A quote toggles the quoted state and is itself dropped, so a comma inside quotes stays in its
// field: a,"b,c", gives a, then b,c, then an empty field. The list starts with one empty field, so
// there is always a back() to append to.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

// The reference figures of one game, by type.
std::map<int, Reference> referenceValues(const std::string& game) {
  std::istringstream csv(readFile(sourceDir() / "data" / "thing-values.csv"));
  std::map<int, Reference> values;
  for (std::string line; std::getline(csv, line);) {
    // getline removes only the newline. With CRLF line ends the carriage return would stay in the
    // last field, and "yes" would no longer compare equal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line.rfind("game,", 0) == 0) continue;
    std::vector<std::string> f = csvFields(line);
    // A row without exactly nine fields is passed over silently. If the table defines that type,
    // it shows up later as a type with no reference figures.
    if (f.size() != 9 || f[0] != game) continue;
    // Keyed by type, so a later row for the same type replaces an earlier one. The fourth field,
    // f[3], is not used.
    values[std::stoi(f[1])] = {std::stoi(f[1]), f[2],         std::stoi(f[4]), std::stoi(f[5]),
                               std::stoi(f[6]), std::stoi(f[7]), f[8] == "yes"};
  }
  return values;
}

// Goes through the library's own reader, so any result but Loaded fails the test that asked for
// the table. The caller owns the table.
std::unique_ptr<veskar::DefinitionTable> shipped(const std::string& game) {
  auto table = std::make_unique<veskar::DefinitionTable>();
  veskar::InputFile in = veskar::openForReading((sourceDir() / "data" / game / "veskar3x.dat").string());
  EXPECT_TRUE(in);
  EXPECT_EQ(veskar::readDefinitions(in.get(), *table).result, veskar::LoadResult::Loaded);
  return table;
}

// The types of a level of the bundled sample.
std::set<int> sampleTypes(const std::string& level, veskar::MapFormat format) {
  veskar::ByteReader wad = readerOf(sourceDir() / "data" / "sample" / "sample.wad");
  veskar::DirectoryWalk walk(wad, veskar::readWadHeader(wad));
  // Both lookups take the same walk: the marker is found first, then the lumps that belong to it.
  EXPECT_TRUE(veskar::findLevelMarker(walk, level));
  auto things = veskar::findLevelLumps(walk, veskar::MarkerRule::Named);
  EXPECT_TRUE(things);
  wad.seek(things->things.filePosition);
  std::set<int> types;
  veskar::RecordSource records(wad, format, things->things);
  veskar::MapThing thing;
  uint32_t count = 0;
  for (; records.next(thing); ++count) types.insert(thing.type);
  // The set merges repeated types, so records are counted separately. A Doom THINGS lump of 30
  // bytes, at 10 bytes a record, has to yield 3.
  EXPECT_EQ(count, things->things.size / veskar::recordSize(format));
  return types;
}

// The parameter is the game's name, which serves both as the folder under data and as the first
// field of the CSV rows.
class ShippedDefinitions : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedDefinitions, MatchTheReferenceFiguresForEveryType) {
  const std::string game = GetParam();
  auto table = shipped(game);
  std::map<int, Reference> reference = referenceValues(game);
  ASSERT_FALSE(reference.empty());
  std::set<int> seen;
  for (int i = 0; i < table->count(); ++i) {
    const veskar::ThingDef& def = table->entries[static_cast<std::size_t>(i)];
    // insert reports false in second when the type is already there, which is how a type defined
    // twice in one file is caught.
    EXPECT_TRUE(seen.insert(def.type).second) << "duplicate type " << def.type;
    auto it = reference.find(def.type);
    ASSERT_NE(it, reference.end()) << "type " << def.type << " has no reference figures";
    const Reference& r = it->second;
    // Comparing the four figures as one vector makes a failure print them all together.
    EXPECT_EQ(std::vector<int64_t>({def.health, def.armor, def.ammo, def.points}),
              std::vector<int64_t>({r.health, r.armor, r.ammo, r.points}))
        << game << " type " << def.type << " " << r.name;
    // A description that starts with an asterisk must belong to a type whose last CSV field is not
    // "yes", and the other way round.
    EXPECT_EQ(def.description[0] != '*', r.listed) << game << " type " << def.type;
  }
  // By now each seen type is known to have a reference row, so equal sizes mean that the two sets
  // of types are the same.
  EXPECT_EQ(seen.size(), reference.size()) << "every reference type is defined";
}

INSTANTIATE_TEST_SUITE_P(Games, ShippedDefinitions, ::testing::Values("doom", "heretic", "hexen"));

TEST(BundledSample, EveryTypeButTheDeliberateUnknownIsKnown) {
  struct Level {
    const char* name;
    veskar::MapFormat format;
    const char* game;
  } levels[] = {{"MAP01", veskar::MapFormat::Doom, "doom"}, {"MAP02", veskar::MapFormat::Hexen, "hexen"}};
  for (const Level& level : levels) {
    auto table = shipped(level.game);
    std::set<int> known;
    for (int i = 0; i < table->count(); ++i) known.insert(table->entries[static_cast<std::size_t>(i)].type);
    std::set<int> unknown;
    for (int type : sampleTypes(level.name, level.format)) {
      if (!known.count(type)) unknown.insert(type);
    }
    // The whole set is compared, so the test also fails if 9999 is missing from a level or has
    // become a known type.
    EXPECT_EQ(unknown, std::set<int>{9999}) << level.name;
  }
}

TEST(BundledSample, IsWhatItsGeneratorMakes) {
  TempDir dir;
  RunResult result = runProgram(makeSamplePath(), {(dir / "sample.wad").string()}, dir.path());
  ASSERT_EQ(result.status, 0);
  // The comparison is byte for byte: a change to the generator needs the bundled sample to be made
  // again, and the reverse.
  EXPECT_EQ(readFile(dir / "sample.wad"), readFile(sourceDir() / "data" / "sample" / "sample.wad"));
}

TEST(BundledSample, CompleteRunsOfBothPrograms) {
  const std::string sample = readFile(sourceDir() / "data" / "sample" / "sample.wad");
  for (const SampleRun& run : sampleRuns()) expectGoldenRun(run, sample);
}

}  // namespace

namespace {

// Every level of Debian's Freedoom WADs, where installed: the shipped Doom
// definition file knows every type they place.
TEST(ShippedDefinitions, KnowEveryTypeOfFreedoom) {
  const std::filesystem::path wads = "/usr/share/games/doom";
  // freedoom2.wad decides whether the test runs at all; freedoom1.wad is optional and is passed
  // over in the loop when absent.
  if (!std::filesystem::exists(wads / "freedoom2.wad")) GTEST_SKIP() << "the freedoom package is not installed";
  TempDir dir;
  writeFile(dir / "veskar3x.dat", readFile(sourceDir() / "data" / "doom" / "veskar3x.dat"));
  int levels = 0;
  for (const char* wad : {"freedoom1.wad", "freedoom2.wad"}) {
    const std::string path = (wads / wad).string();
    if (!std::filesystem::exists(path)) continue;
    // The level names come from the program's own listing. Its output also holds other lumps and
    // heading lines, which the two name patterns below filter out.
    std::istringstream names(runProgram(veskarPath(), {path, "/L"}, dir.path()).console);
    for (std::string name; std::getline(names, name);) {
      // The size is tested first, so the indexing stays inside the string. MAP01 passes; MAP1 and
      // MAPINFO do not.
      bool doom2Level = name.size() == 5 && name.rfind("MAP", 0) == 0 && std::isdigit(name[3]) && std::isdigit(name[4]);
      bool doomLevel = name.size() == 4 && name[0] == 'E' && name[2] == 'M';
      if (!doom2Level && !doomLevel) continue;
      RunResult result = runProgram(veskarPath(), {path, name}, dir.path());
      EXPECT_EQ(result.status, 0) << wad << " " << name;
      EXPECT_NE(readFile(dir / (name + ".txt")).find("No Unknowns Found"), std::string::npos) << wad << " " << name;
      ++levels;
    }
  }
  // Keeps the test from passing on an empty listing, where the loop would check nothing.
  // freedoom2.wad alone supplies 32 levels.
  EXPECT_GE(levels, 32);
}

}  // namespace

namespace {

// The sample's UDMF level holds MAP01's things as a converter writes them:
// its golden files are MAP01's under its own name.
TEST(BundledSample, TheUdmfLevelGivesTheDoomLevelsFiles) {
  const std::filesystem::path golden = sourceDir() / "tests" / "golden";
  auto renamed = [](std::string text) {
    // The loop ends because the replacement does not contain the text searched for.
    for (std::size_t at; (at = text.find("MAP03")) != std::string::npos;) text.replace(at, 5, "MAP01");
    return text;
  };
  // The question mark stands for the level's digit: MAP0?.txt becomes MAP03.txt in the udmf folder
  // and MAP01.txt in the doom folder. thingdat.txt has the same name in both.
  for (const char* file : {"thingdat.txt", "MAP0?.txt", "MAP0?.sum"}) {
    std::string name = file;
    std::string udmf = name, doom = name;
    if (name.find('?') != std::string::npos) {
      udmf.replace(name.find('?'), 1, "3");
      doom.replace(name.find('?'), 1, "1");
    }
    EXPECT_EQ(renamed(readFile(golden / "udmf" / udmf)), readFile(golden / "doom" / doom)) << file;
  }
  std::string console = readFile(golden / "udmf" / "console.txt");
  // The console names the lump the things came from, the one difference besides the level's name.
  // Only the first TEXTMAP is replaced; if there is none, find gives npos and replace throws,
  // which fails the test.
  console.replace(console.find("TEXTMAP"), 7, "THINGS");
  EXPECT_EQ(renamed(console), readFile(golden / "doom" / "console.txt"));
}

}  // namespace

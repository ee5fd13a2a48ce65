// Runs in a directory without veskar3x.dat use the built-in table; help
// and version on their own.
#include <sstream>

#include "support/Programs.h"
#include "support/WadBuilder.h"

using namespace veskartest;

namespace {

struct Game {
  std::string (*program)();
  const char* definitions;  // the shipped file the program has built in
  const char* table;
  const char* level;        // of the bundled sample
  const char* name;
};

const Game kGames[] = {{veskarPath, "doom", "Doom", "MAP01", "veskar"},
                       {veskarhxPath, "hexen", "Hexen", "MAP02", "veskarhx"}};

TEST(BuiltInDefinitions, GiveWhatTheShippedFileGives) {
  for (const Game& game : kGames) {
    TempDir with, without;
    for (const TempDir* d : {&with, &without}) {
      writeFile(*d / "sample.wad", readFile(sourceDir() / "data" / "sample" / "sample.wad"));
    }
    writeFile(with / "veskar3x.dat", readFile(sourceDir() / "data" / game.definitions / "veskar3x.dat"));
    RunResult copied = runProgram(game.program(), {"sample.wad", game.level}, with.path());
    RunResult builtIn = runProgram(game.program(), {"sample.wad", game.level}, without.path());
    ASSERT_EQ(copied.status, 0);
    EXPECT_EQ(builtIn.status, 0);
    std::string expected = copied.console;
    const std::string found = "THINGS Entry Found\n";
    expected.insert(expected.find(found) + found.size(),
                    std::string("veskar3x.dat not found: using the built-in ") + game.table + " definitions\n");
    EXPECT_EQ(builtIn.console, expected);
    for (std::string file : {std::string("thingdat.txt"), std::string(game.level) + ".txt",
                             std::string(game.level) + ".sum"}) {
      EXPECT_EQ(readFile(without / file), readFile(with / file)) << game.name << " " << file;
    }
    EXPECT_FALSE(std::filesystem::exists(without / "veskar3x.dat"));
  }
}

TEST(BuiltInDefinitions, AFileThereAlwaysWinsEvenWhenItCannotBeRead) {
  TempDir dir;
  writeFile(dir / "w.wad", WadBuilder().lump("MAP01").lump("THINGS", doomThing(1, 2, 3, 3004, 7)).build());
  std::filesystem::create_directory(dir / "veskar3x.dat");
  RunResult result = runProgram(veskarPath(), {"w.wad", "map01"}, dir.path());
  EXPECT_EQ(result.console, kBannerLine +
                                "Opened file: w.wad\n\nLevel Address Found\nTHINGS Entry Found\n"
                                "veskar3x.dat File Open Error\n\n");
  EXPECT_EQ(result.status, 1);
  // Once for the whole WAD in an all-levels run.
  std::filesystem::remove(dir / "veskar3x.dat");
  writeFile(dir / "w.wad", WadBuilder().lump("MAP01").lump("THINGS").lump("MAP02").lump("THINGS").build());
  RunResult all = runProgram(veskarPath(), {"w.wad", "/A"}, dir.path());
  EXPECT_EQ(all.console.find("veskar3x.dat not found"), all.console.rfind("veskar3x.dat not found"));
  EXPECT_LT(all.console.find("veskar3x.dat not found"), all.console.find("Level MAP01"));
}

// The README's block of a program's --help, as the README checker keeps it.
std::string readmeHelp(const std::string& program) {
  const std::string readme = readFile(sourceDir() / "README.md");
  const std::string marker = "<!-- example: " + program + " - --help console -->\n```text\n";
  const std::size_t start = readme.find(marker);
  if (start == std::string::npos) return "(no help block for " + program + " in the README)";
  const std::size_t from = start + marker.size();
  std::string help = readme.substr(from, readme.find("```\n", from) - from);
#ifdef _WIN32
  // Windows has no man page: the help points at the README beside the program.
  const std::string more = "More: man ";
  help = help.substr(0, help.rfind(more)) + "More: README.txt beside the program.\n";
#endif
  return help;
}

TEST(HelpAndVersion, AnswerAloneWithStatusZero) {
  TempDir dir;
  for (const Game& game : kGames) {
    for (const char* ask : {"--help", "-h", "/?"}) {
      RunResult result = runProgram(game.program(), {ask}, dir.path());
      // The usage lines byte for byte, then the program's own help: the
      // README's block, at most 24 lines of at most 79 characters, naming
      // every mode, option and file.
      ASSERT_EQ(result.console.substr(0, kBannerLine.size() + kUsage.size()), kBannerLine + kUsage) << ask;
      EXPECT_EQ(result.console, readmeHelp(game.name)) << ask;
      const std::string help = result.console.substr(kBannerLine.size() + kUsage.size());
      EXPECT_LE(std::count(help.begin(), help.end(), '\n'), 24) << game.name;
      std::istringstream lines(result.console);
      for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
      for (const char* named : {"/A", "--version", "--help", "-h", "/?", "thingdat.txt", "LEVEL.txt", "LEVEL.sum",
                                "all-levels.sum", "all-levels.csv", ".html", "veskar3x.dat", "UDMF", "DEHACKED",
                                "Exit status", "More: ", "PK3", "/COOP", "/DM", "/DROPS"}) {
        EXPECT_NE(help.find(named), std::string::npos) << game.name << " names no " << named;
      }
      EXPECT_EQ(result.status, 0) << ask;
    }
    RunResult version = runProgram(game.program(), {"--version"}, dir.path());
    EXPECT_EQ(version.console, kBannerLine + game.name + " " + VESKAR_VERSION + "\n");
    EXPECT_EQ(version.status, 0);
    // Anything else is a wrong argument count, as before, or a game option
    // after a level argument.
    struct Other {
      std::vector<std::string> arguments;
      std::string before;  // what comes before the usage
    } others[] = {{{"--HELP"}, ""},
                  {{"-?"}, ""},
                  {{"--help", "x", "y"}, "Unknown game option y\n\n"},
                  {{"--version", "a", "b"}, "Unknown game option b\n\n"}};
    for (const Other& other : others) {
      RunResult result = runProgram(game.program(), other.arguments, dir.path());
      EXPECT_EQ(result.console, kBannerLine + other.before + kUsage) << other.arguments[0];
      EXPECT_EQ(result.status, 1) << other.arguments[0];
    }
  }
  EXPECT_TRUE(dir.fileNames().empty());
}

}  // namespace

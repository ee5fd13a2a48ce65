#pragma once
// Expected console texts and in-memory streams shared by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "io/ByteReader.h"
#include "io/DosWriter.h"
#include "support/TestSupport.h"

namespace veskartest {

// The banner as the programs print it at start and write at the head of the
// listing and the report.
inline const std::string kBannerText =
    "\n\nVESKAR v3.2a for Doom 05/14/00\nThis is an ALPHA - check back for a new version soon";
// The banner as a console line.
inline const std::string kBannerLine = kBannerText + "\n";

inline const std::string kUsage =
    "Syntax:\n\n"
    "VESKAR wadfile level     (for info on that level)\n"
    "VESKAR wadfile /L        (for names of entries in wadfile)\n\n"
    "Examples:\n\n"
    "VESKAR c:\\doom2\\doom2.wad map04\n"
    "VESKAR c:\\doom\\doom.wad e3m7\n"
    "VESKAR c:\\doom\\wads\\mywad.wad /L\n\n\n";

// A scratch file holding the bytes, positioned at its start.
inline std::FILE* fileWith(const std::string& bytes) {
  std::FILE* file = scratchFile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

// The number of thing lines in a thing listing, after its 8-line head.
inline int listedThings(const std::string& listing) {
  return static_cast<int>(std::count(listing.begin(), listing.end(), '\n')) - 8;
}

// The paths of Debian's Freedoom WADs that are installed, of those named.
inline std::vector<std::filesystem::path> installedFreedoomWads(
    std::initializer_list<const char*> names = {"freedoom1.wad", "freedoom2.wad", "freedm.wad"}) {
  std::vector<std::filesystem::path> paths;
  for (const char* name : names) {
    const std::filesystem::path path = std::filesystem::path("/usr/share/games/doom") / name;
    if (std::filesystem::exists(path)) paths.push_back(path);
  }
  return paths;
}

// A read-only stream over bytes, and a stream whose text can be taken out.
class MemoryInput {
 public:
  explicit MemoryInput(const std::string& bytes) : file_(fileWith(bytes)) {}
  ~MemoryInput() { std::fclose(file_); }
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

// A file opened as the programs open theirs: a WAD for reading, an output
// file for DOS text (false when it cannot be created).
inline veskar::ByteReader readerOf(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  return file ? veskar::ByteReader(file) : veskar::ByteReader();
}
inline bool openWriter(veskar::DosWriter& writer, const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file) writer.open(file);
  return file != nullptr;
}

// A WAD stream over bytes.
inline veskar::ByteReader memoryWad(const std::string& bytes) { return veskar::ByteReader(fileWith(bytes)); }

// A stream whose text can be taken out: a scratch file, read back.
class Capture {
 public:
  Capture() : file_(scratchFile()) {}
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() { std::fclose(file_); }
  std::FILE* get() const { return file_; }
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) out.append(chunk, n);
    std::fseek(file_, 0, SEEK_END);
    return out;
  }

 private:
  std::FILE* file_;
};

// The runs of the bundled sample that the golden files (tests/golden) hold:
// the program, the table it runs with, the level and the golden folder.
struct SampleRun {
  std::string program;
  const char* game;
  const char* level;
  const char* golden;
  std::vector<std::string> options = {};  // the game options after the level
};

inline std::vector<SampleRun> sampleRuns() {
  return {{veskarPath(), "doom", "MAP01", "doom"},
          {veskarhxPath(), "hexen", "MAP02", "hexen"},
          {veskarPath(), "doom", "MAP03", "udmf"},
          {veskarPath(), "doom", "MAP04", "dehacked"},
          // The other games: MAP01's things not in cooperative play or
          // deathmatch, MAP02's of one class or of single play alone.
          {veskarPath(), "doom", "MAP01", "coop", {"/COOP"}},
          {veskarPath(), "doom", "MAP01", "deathmatch", {"/dm"}},
          {veskarhxPath(), "hexen", "MAP02", "fighter", {"/Fighter"}},
          {veskarhxPath(), "hexen", "MAP02", "coopmage", {"/MAGE", "/coop"}}};
}

// The console of a golden run; veskarhx reads no DEHACKED patch.
inline std::string goldenConsole(const SampleRun& run) {
  std::string console = readFile(sourceDir() / "tests" / "golden" / run.golden / "console.txt");
  const std::size_t patchLine = console.find("DEHACKED: ");
  if (run.program == veskarhxPath() && patchLine != std::string::npos) {
    console.erase(patchLine, console.find('\n', patchLine) + 1 - patchLine);
  }
  return console;
}

// Runs the sample's run on the input's bytes (as sample.wad, the name the
// headings show) and expects the golden console, with `reading` after the
// "Opened file" line, and the golden files.
inline void expectGoldenRun(const SampleRun& run, const std::string& input, const std::string& reading = "") {
  TempDir dir;
  const std::filesystem::path golden = sourceDir() / "tests" / "golden" / run.golden;
  writeFile(dir / "veskar3x.dat", readFile(sourceDir() / "data" / run.game / "veskar3x.dat"));
  writeFile(dir / "sample.wad", input);
  std::vector<std::string> arguments = {"sample.wad", run.level};
  arguments.insert(arguments.end(), run.options.begin(), run.options.end());
  RunResult result = runProgram(run.program, arguments, dir.path());
  EXPECT_EQ(result.status, 0) << run.level;
  std::string console = goldenConsole(run);
  const std::string opened = "Opened file: sample.wad\n\n";
  console.insert(console.find(opened) + opened.size(), reading);
  EXPECT_EQ(result.console, console) << run.level;
  for (std::string file : {std::string("thingdat.txt"), std::string(run.level) + ".txt", std::string(run.level) + ".sum"}) {
    EXPECT_EQ(readFile(dir / file), readFile(golden / file)) << run.level << " " << file;
  }
}

}  // namespace veskartest

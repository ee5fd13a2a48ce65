#pragma once
// Scratch directories, files and runs of the real programs.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace veskartest {

// The file's bytes; a missing or unreadable file throws, failing the test.
std::string readFile(const std::filesystem::path& path);
// A scratch file open for reading and writing in binary mode, removed when
// it is closed. (The C library's tmpfile() on Windows names its files in a
// way that two processes at once can share.)
std::FILE* scratchFile();

// Sets a file's permission bits, as chmod does (on Windows only the
// read-only attribute follows them).
void setMode(const std::filesystem::path& path, unsigned mode);
// True when the file exists and holds nothing.
bool isEmptyFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// A fresh directory, removed with everything in it at the end of its scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The names of the files in it, sorted.
  std::vector<std::string> fileNames() const;

 private:
  std::filesystem::path path_;
};

struct RunResult {
  std::string console;
  int status = -1;
};

// Runs a program with arguments in `directory`, with no standard input;
// captures its standard output and exit status.
// With `unprivileged`, a run as root drops to the user nobody first, so that
// file permissions apply to it. A run still going after `timeoutSeconds` is
// killed.
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& directory,
                     const std::vector<std::string>& environment = {}, bool unprivileged = false,
                     unsigned timeoutSeconds = 60);

// The paths of the built programs and of the source tree.
std::string veskarPath();
std::string veskarhxPath();
std::string makeSamplePath();
std::filesystem::path sourceDir();
// The build tree: what the build makes besides the programs (sample.pk3).
std::filesystem::path buildDir();

// Text with every "\n" as CR LF, as the output files hold it.
std::string dos(const std::string& text);

}  // namespace veskartest

#pragma once
// Opening the run's files safely: inputs only when they are regular files,
// outputs never when they lead to one of the inputs, and one lock on the
// current directory so that two runs there never mix their output.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace veskar {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Which file a name leads to, whatever name, hard link or symbolic link.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Paths are bytes; on Windows they are UTF-8 (the command line is read in
// UTF-16 and given to the run as UTF-8), so that a path in any script opens.

// Opens a file for reading in binary mode when it is a regular file; a
// directory, device, FIFO or socket is refused before it is opened, so that
// nothing blocks or reads without end.
InputFile openForReading(const std::string& path);

std::optional<FileIdentity> identityOf(std::FILE* file);

// True when the path names a folder whose entries can be listed.
bool isReadableFolder(const std::string& path);

// True when there is an entry of that name, of any kind.
bool entryExists(const std::string& name);

// A path of bytes as the file system library takes it, and back.
std::filesystem::path nativePath(const std::string& path);
std::string bytesOf(const std::filesystem::path& path);

struct OutputFile {
  std::FILE* file = nullptr;  // the caller owns it
  int sameAs = -1;            // the index of the input it leads to, if any
};

// Creates or empties the file for writing in binary mode, unless its name
// leads to one of `inputs`: then the file is left as it is and `sameAs`
// says which input it is. The open never blocks: a FIFO that no process
// reads cannot be opened; one that a process reads is written like a file.
OutputFile openOutputFile(const std::string& path, std::span<const FileIdentity> inputs);

// An exclusive advisory lock on the current directory, held from the time
// it is taken to the end of the object. Where the file system has no such
// lock, or the directory cannot be read, the run goes on without it.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();
  // Takes the lock unless another process holds it: false then, and wait()
  // takes it when that process lets it go.
  bool tryLock();
  void wait();

 private:
  int fd_ = -1;
  bool settled_ = false;  // held, or known to be out of reach
};

}  // namespace veskar

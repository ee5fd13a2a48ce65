// The POSIX half of src/io (Linux, the BSDs, macOS): file calls, the lock
// on the current directory, scratch files and the console.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "io/Files.h"
#include "io/Platform.h"
#include "io/ScratchFile.h"

namespace veskar {

namespace platform {

bool isWindows() { return false; }

std::size_t fileNameStart(std::string_view path) {
  const std::size_t separator = path.rfind('/');
  return separator == std::string_view::npos ? 0 : separator + 1;
}

int openRegularForReading(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // Should the name be swapped for a FIFO after the check, opening it still
  // does not block; the caller's check of the descriptor then refuses it.
  return open(path.c_str(), O_RDONLY | O_NONBLOCK);
}

int openForWritingUnemptied(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK, 0666);
  // Written like a file from here on: a FIFO that is read blocks its writer.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<FileIdentity> identityOfDescriptor(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool seekTo(std::FILE* file, uint64_t offset) {
  return offset <= static_cast<uint64_t>(INT64_MAX) && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

void adviseLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  if (size < (std::size_t{2} << 20)) return;  // no large page fits in it
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) / page * page;
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // only advice
#else
  (void)data;
  (void)size;
#endif
}

void writeConsole(std::FILE* console, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), console);
  std::fflush(console);
}

}  // namespace platform

bool entryExists(const std::string& name) {
  struct stat st;
  // A dangling symbolic link is an entry too.
  return lstat(name.c_str(), &st) == 0 || errno != ENOENT;
}

std::filesystem::path nativePath(const std::string& path) { return std::filesystem::path(path); }

std::string bytesOf(const std::filesystem::path& path) { return path.native(); }

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

bool DirectoryLock::tryLock() {
  if (settled_) return true;
  if (fd_ < 0) fd_ = open(".", O_RDONLY | O_DIRECTORY);
  if (fd_ >= 0) {
    int result;
    while ((result = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0 && errno == EWOULDBLOCK) return false;
  }
  // Taken; or a directory the run cannot read, or a file system without
  // such locks: the run goes on without one.
  settled_ = true;
  return true;
}

void DirectoryLock::wait() {
  if (!settled_ && fd_ >= 0) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  settled_ = true;
}

namespace {

std::string scratchFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? std::string(folder) : std::string("/tmp");
}

}  // namespace

std::optional<uint64_t> scratchFreeSpace() {
  struct statvfs fs;
  if (statvfs(scratchFolder().c_str(), &fs) != 0) return std::nullopt;
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

std::FILE* openScratchFile() {
  std::string name = scratchFolder() + "/veskar-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  unlink(name.c_str());  // no name: nothing is left behind, whatever ends the run
  std::FILE* file = fdopen(fd, "w+b");
  if (!file) close(fd);
  return file;
}

}  // namespace veskar

#include "io/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#endif

namespace veskar {

namespace {

#ifdef _WIN32
constexpr int kBinary = O_BINARY;
#else
constexpr int kBinary = 0;
#endif

std::optional<FileIdentity> identityOfDescriptor(int fd) {
#ifdef _WIN32
  // stat gives no inode here: the volume and the file index tell files apart.
  BY_HANDLE_FILE_INFORMATION info;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
  struct stat st;
  if (fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
#endif
}

bool isRegularDescriptor(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

#ifdef _WIN32
std::wstring widePath(const std::string& path) {
  if (path.empty()) return L"";
  const int size = static_cast<int>(path.size());
  UINT codePage = CP_UTF8;
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
  if (n == 0) {
    codePage = CP_ACP;
    n = MultiByteToWideChar(codePage, 0, path.data(), size, nullptr, 0);
  }
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, path.data(), size, wide.data(), n);
  return wide;
}
#endif

#ifdef _WIN32
std::filesystem::path nativePath(const std::string& path) { return std::filesystem::path(widePath(path)); }

std::string bytesOf(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return "";
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}
#else
std::filesystem::path nativePath(const std::string& path) { return std::filesystem::path(path); }

std::string bytesOf(const std::filesystem::path& path) { return path.native(); }
#endif

InputFile openForReading(const std::string& path) {
#ifdef _WIN32
  const std::wstring wide = widePath(path);
  struct _stat64 st;
  if (_wstat64(wide.c_str(), &st) != 0 || !(st.st_mode & _S_IFREG)) return nullptr;
  int fd = _wopen(wide.c_str(), O_RDONLY | kBinary);
#else
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  // Should the name be swapped for a FIFO after the check, opening it still
  // does not block; the check below then refuses it.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | kBinary);
#endif
  if (fd < 0) return nullptr;
  if (!isRegularDescriptor(fd)) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return InputFile(file);
}

std::optional<FileIdentity> identityOf(std::FILE* file) { return identityOfDescriptor(fileno(file)); }

bool entryExists(const std::string& name) {
#ifdef _WIN32
  struct _stat64 st;
  return _wstat64(widePath(name).c_str(), &st) == 0 || errno != ENOENT;
#else
  struct stat st;
  // A dangling symbolic link is an entry too.
  return lstat(name.c_str(), &st) == 0 || errno != ENOENT;
#endif
}

OutputFile openOutputFile(const std::string& path, std::span<const FileIdentity> inputs) {
  // Opened without emptying it first, so that it can be compared with the
  // inputs by what it is, not by its name; and without blocking, so that a
  // FIFO no process reads is an open error at once, not a hang.
#ifdef O_NONBLOCK
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | kBinary, 0666);
  // Written like a file from here on: a FIFO that is read blocks its writer.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#else
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | kBinary, 0666);
#endif
  if (fd < 0) return {};
  if (auto identity = identityOfDescriptor(fd)) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (*identity == inputs[i]) {
        close(fd);
        return {nullptr, static_cast<int>(i)};
      }
    }
  }
  if (isRegularDescriptor(fd) && ftruncate(fd, 0) != 0) {
    close(fd);
    return {};
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return {file, -1};
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

bool DirectoryLock::tryLock() {
  if (settled_) return true;
#ifndef _WIN32
  if (fd_ < 0) fd_ = open(".", O_RDONLY | O_DIRECTORY);
  if (fd_ >= 0) {
    int result;
    while ((result = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0 && errno == EWOULDBLOCK) return false;
  }
#endif
  // Taken; or a directory the run cannot read, or a file system without
  // such locks: the run goes on without one.
  settled_ = true;
  return true;
}

void DirectoryLock::wait() {
#ifndef _WIN32
  if (!settled_ && fd_ >= 0) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
#endif
  settled_ = true;
}

}  // namespace veskar

#include "io/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "io/Platform.h"

namespace veskar {

namespace {

bool isRegularDescriptor(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

InputFile openForReading(const std::string& path) {
  const int fd = platform::openRegularForReading(path);
  if (fd < 0) return nullptr;
  // Should the name have been swapped for something else after its check,
  // this refuses it.
  if (!isRegularDescriptor(fd)) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return InputFile(file);
}

std::optional<FileIdentity> identityOf(std::FILE* file) { return platform::identityOfDescriptor(fileno(file)); }

bool isReadableFolder(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_directory(nativePath(path), error)) return false;
  std::filesystem::directory_iterator it(nativePath(path), error);
  return !error;
}

OutputFile openOutputFile(const std::string& path, std::span<const FileIdentity> inputs) {
  // Opened without emptying it first, so that it can be compared with the
  // inputs by what it is, not by its name.
  const int fd = platform::openForWritingUnemptied(path);
  if (fd < 0) return {};
  if (auto identity = platform::identityOfDescriptor(fd)) {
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

}  // namespace veskar

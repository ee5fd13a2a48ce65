#include "io/ScratchFile.h"

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#else
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace veskar {

namespace {

#ifdef _WIN32
// The user's temporary folder, of any length: one longer than MAX_PATH is
// named with the long-path prefix, as the other paths are.
std::wstring scratchFolder() {
  const DWORD needed = GetTempPathW(0, nullptr);
  if (needed == 0) return L"";
  std::wstring folder(needed, L'\0');
  const DWORD length = GetTempPathW(needed, folder.data());
  if (length == 0 || length >= needed) return L"";
  folder.resize(length);
  if (folder.size() + 64 >= MAX_PATH && folder.rfind(L"\\\\?\\", 0) != 0) {
    folder = (folder.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + folder.substr(2) : L"\\\\?\\" + folder);
  }
  return folder;
}
#else
std::string scratchFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? std::string(folder) : std::string("/tmp");
}
#endif

}  // namespace

std::optional<uint64_t> scratchFreeSpace() {
#ifdef _WIN32
  ULARGE_INTEGER available;
  const std::wstring folder = scratchFolder();
  if (folder.empty() || !GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
#else
  struct statvfs fs;
  if (statvfs(scratchFolder().c_str(), &fs) != 0) return std::nullopt;
  return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
#endif
}

std::FILE* openScratchFile() {
#ifdef _WIN32
  // The process, a counter and the clock make the name unique; "D": removed
  // when closed, "T": kept in memory where the system can.
  static std::atomic<unsigned> counter{0};
  const std::wstring folder = scratchFolder();
  if (folder.empty()) return nullptr;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path = folder + L"veskar-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount64()) + L".tmp";
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;  // taken
    return _wfopen(path.c_str(), L"w+bTD");
  }
  return nullptr;
#else
  std::string name = scratchFolder() + "/veskar-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  unlink(name.c_str());  // no name: nothing is left behind, whatever ends the run
  std::FILE* file = fdopen(fd, "w+b");
  if (!file) close(fd);
  return file;
#endif
}

}  // namespace veskar

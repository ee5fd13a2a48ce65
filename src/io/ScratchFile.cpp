#include "io/ScratchFile.h"

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#else
#include <unistd.h>
#endif

namespace veskar {

std::FILE* openScratchFile() {
#ifdef _WIN32
  // The process, a counter and the clock make the name unique; "D": removed
  // when closed, "T": kept in memory where the system can.
  static std::atomic<unsigned> counter{0};
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return nullptr;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path = std::wstring(folder) + L"veskar-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount64()) + L".tmp";
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;  // taken
    return _wfopen(path.c_str(), L"w+bTD");
  }
  return nullptr;
#else
  const char* folder = std::getenv("TMPDIR");
  std::string name = (folder && *folder ? std::string(folder) : std::string("/tmp")) + "/veskar-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  unlink(name.c_str());  // no name: nothing is left behind, whatever ends the run
  std::FILE* file = fdopen(fd, "w+b");
  if (!file) close(fd);
  return file;
#endif
}

}  // namespace veskar

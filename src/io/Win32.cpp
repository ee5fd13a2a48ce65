// The Windows half of src/io: file calls (paths in UTF-8 given to the wide
// calls), scratch files in the user's temporary folder, and the console
// window, which shows text in UTF-16. Windows has no lock on a directory:
// the run goes on without one.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>

#include "io/Files.h"
#include "io/Platform.h"
#include "io/ScratchFile.h"

namespace veskar {

namespace {

// A UTF-8 path as Windows' wide calls take it (bytes that are no UTF-8 are
// taken in the ANSI code page, as before).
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

}  // namespace

namespace platform {

bool isWindows() { return true; }

std::size_t fileNameStart(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

int openRegularForReading(const std::string& path) {
  const std::wstring wide = widePath(path);
  struct _stat64 st;
  if (_wstat64(wide.c_str(), &st) != 0 || !(st.st_mode & _S_IFREG)) return -1;
  return _wopen(wide.c_str(), O_RDONLY | O_BINARY);
}

int openForWritingUnemptied(const std::string& path) {
  return _wopen(widePath(path).c_str(), O_WRONLY | O_CREAT | O_BINARY, 0666);
}

std::optional<FileIdentity> identityOfDescriptor(int fd) {
  // stat gives no inode here: the volume and the file index tell files apart.
  BY_HANDLE_FILE_INFORMATION info;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool seekTo(std::FILE* file, uint64_t offset) {
  // off_t is 32 bits here: positions past 2 GiB need the 64-bit call.
  return offset <= static_cast<uint64_t>(INT64_MAX) && _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
}

// Large pages need a privilege that users' accounts lack: the usual pages.
void adviseLargePages(void*, std::size_t) {}

void writeConsole(std::FILE* console, std::string_view text) {
  // A console window takes the bytes as UTF-8 (a path as typed), or in the
  // ANSI code page when they are no UTF-8; a stream that is no console (a
  // pipe, a file) gets the bytes.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(console)));
  DWORD mode;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    std::fflush(console);
    const std::wstring wide = widePath(std::string(text));
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
      std::fputc(0, console);  // leaves the stream's error flag for the end of the run
    }
    return;
  }
  std::fwrite(text.data(), 1, text.size(), console);
  std::fflush(console);
}

}  // namespace platform

bool entryExists(const std::string& name) {
  struct _stat64 st;
  return _wstat64(widePath(name).c_str(), &st) == 0 || errno != ENOENT;
}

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

DirectoryLock::~DirectoryLock() = default;

bool DirectoryLock::tryLock() {
  settled_ = true;
  return true;
}

void DirectoryLock::wait() { settled_ = true; }

namespace {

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

}  // namespace

std::optional<uint64_t> scratchFreeSpace() {
  ULARGE_INTEGER available;
  const std::wstring folder = scratchFolder();
  if (folder.empty() || !GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

std::FILE* openScratchFile() {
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
}

}  // namespace veskar

/*
 * Gives the tests their contact with the system: whole files read and written as bytes, scratch
 * files and directories, and runs of the real programs. A typical test makes a TempDir, writes
 * input into it, starts a program there with runProgram, and compares the exit status, the
 * captured console and the files left behind. Running a program is written twice, for Windows and
 * for POSIX systems, and both versions read the output to its end before they wait for the
 * process. The TempDir must outlive the run and the reading of its files, as its destructor
 * deletes them.
 */
#include "support/TestSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace veskartest {

// Throws for a missing path, so a test cannot mistake it for an empty file. Directories are
// refused by a check of their own because on some systems a stream opens them without an error.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in || std::filesystem::is_directory(path)) {
    throw std::runtime_error("cannot read " + path.string());
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The caller owns the stream and must close it with fclose, which also removes the file.
std::FILE* scratchFile() {
#ifdef _WIN32
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("veskar-scratch-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(device()));
    // The process and a counter make the name unique; "D": removed when closed.
    if (std::FILE* file = _wfopen(path.c_str(), L"w+bD")) return file;
  }
  throw std::runtime_error("no scratch file");
#else
  std::FILE* file = std::tmpfile();
  if (!file) throw std::runtime_error("no scratch file");
  return file;
#endif
}

// The mode holds the usual POSIX bits, so 0444 means read-only for everyone. It replaces the old
// permissions instead of adding to them, and a failure throws.
void setMode(const std::filesystem::path& path, unsigned mode) {
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
}

bool isEmptyFile(const std::filesystem::path& path) {
  std::error_code error;
  // A missing path gives false without throwing. If the size cannot be read, file_size returns the
  // largest value, which is not 0 either.
  return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode matters on Windows, where a text stream would turn a line feed into CR LF and
  // change the bytes under test.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  // A fresh name: the clock and a counter, tried until one is free.
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  // The random number fills the upper 32 bits of the seed. The counter keeps directories of one
  // process apart even if the device and the clock repeat themselves.
  std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^
                         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         counter++);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("veskar-test-" + std::to_string(random() % 1000000000000));
    // This is false when the name is already taken, so of two processes that pick the same name
    // one gets the directory and the other tries again.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no scratch directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Make read-only leftovers of fault tests removable again.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // Rights are added before the iterator steps into a directory, so a locked one can be entered
    // and emptied. This has to come before remove_all, as deleting a file needs write permission
    // on its directory.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::fileNames() const {
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order; sorting lets tests compare with a plain list.
  // Subdirectories are named too, but not entered.
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef _WIN32

namespace {

// An argument's bytes as UTF-16: UTF-8, or one character a byte when they
// are no UTF-8 (a test of bytes the system code page gives).
std::wstring wideArgument(const std::string& argument) {
  const int size = static_cast<int>(argument.size());
  // MB_ERR_INVALID_CHARS makes the call return 0 for bytes that are no UTF-8, which leads to the
  // fallback below. An empty argument skips the call, which does not accept a length of 0, and
  // comes out empty.
  const int n = size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, argument.data(), size, nullptr, 0);
  if (n == 0) {
    std::wstring bytes;
    // The step through unsigned char keeps byte E9 as 00E9; a signed char would be widened to
    // FFE9.
    for (char c : argument) bytes += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return bytes;
  }
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, argument.data(), size, wide.data(), n);
  return wide;
}

// One argument as the C runtime splits a command line: quoted, with its
// quotes and the backslashes before them escaped.
std::wstring quotedArgument(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only in front of a quote. One backslash and a quote become 1 * 2 + 1
    // = 3 backslashes and the quote, read back as the original two characters. Before other
    // characters the count is written unchanged.
    if (c == L'"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote comes next, so trailing backslashes are doubled: without this, an argument
  // ending in one would escape that quote and swallow the following argument.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

// The environment settings and the flag for fewer rights have no effect in this version.
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& directory, const std::vector<std::string>&, bool,
                     unsigned timeoutSeconds) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  // The pipe is created with both ends inheritable, but the child needs just the write end.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // Made absolute first, because the child starts in another directory.
  const std::wstring programPath = std::filesystem::absolute(program).wstring();
  std::wstring commandLine = quotedArgument(programPath);
  for (const std::string& a : arguments) commandLine += L" " + quotedArgument(wideArgument(a));
  PROCESS_INFORMATION process{};
  const std::wstring workDirectory = std::filesystem::absolute(directory).wstring();
  // Under wine on a busy machine, starting a process now and then fails for
  // a moment. The program has not run then, so starting it again is safe.
  const int attempts = 6;
  DWORD error = 0;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       workDirectory.c_str(), &startup, &process)) {
      error = 0;
      break;
    }
    // Read at once, since the message printed below may itself change the last error.
    error = GetLastError();
    if (attempt == attempts) break;
    std::fprintf(stderr, "CreateProcess failed for %s: error %lu; trying again\n", program.c_str(),
                 static_cast<unsigned long>(error));
    // The pause doubles: 200, 400, 800, 1600 and 3200 ms, so six failures take a little over six
    // seconds.
    Sleep(100u << attempt);
  }
  if (error != 0) {
    CloseHandle(writeEnd);
    CloseHandle(input);
    CloseHandle(readEnd);
    throw std::runtime_error("CreateProcess failed for " + program + ": error " + std::to_string(error));
  }
  // The child has its own copy by now. While this one stayed open, the read loop below would not
  // see the end of the output.
  CloseHandle(writeEnd);
  CloseHandle(input);
  RunResult result;
  char chunk[65536];
  // Reading comes before waiting because a pipe holds a limited amount: a child with more to print
  // would block until someone reads.
  for (DWORD n; ReadFile(readEnd, chunk, sizeof chunk, &n, nullptr) && n > 0;) result.console.append(chunk, n);
  CloseHandle(readEnd);
  if (WaitForSingleObject(process.hProcess, timeoutSeconds * 1000) == WAIT_TIMEOUT) {
    // The same status as a run stopped by its alarm gets on Linux: 1000 + 14.
    TerminateProcess(process.hProcess, 1014);
    // Termination is only requested above, so the exit code is final after this wait.
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  // The console's line end there is CR LF; the tests compare the text.
  std::string text;
  for (std::size_t i = 0; i < result.console.size(); ++i) {
    // A CR goes only when a line feed follows it; one that stands alone is kept for the test to
    // see.
    if (result.console[i] == '\r' && i + 1 < result.console.size() && result.console[i + 1] == '\n') continue;
    text += result.console[i];
  }
  result.console = text;
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.status = static_cast<int>(status);
  return result;
}

#else

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& directory,
                     const std::vector<std::string>& environment, bool unprivileged,
                     unsigned timeoutSeconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    // Root passes file permission checks, so a test of unreadable files needs a lesser user. The
    // group must change first, as the process may not do so once it has given up root.
    if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    // This comes before execv, so a relative program path would be looked up from the new
    // directory.
    if (chdir(directory.c_str()) != 0) _exit(127);
    // The alarm stays set across execv and so counts for the program itself.
    alarm(timeoutSeconds);  // a run that hangs is killed: status 1000 + SIGALRM
    // putenv keeps the pointer instead of copying, which is fine here as the strings live until
    // execv replaces the process.
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit, unlike exit, does not flush the output buffers copied
    // from the parent, which would print their text twice.
    _exit(127);
  }
  // The read loop ends when no write end is open any more, so the parent has to give up its own
  // first.
  close(pipeEnds[1]);
  RunResult result;
  char chunk[65536];
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
    result.console.append(chunk, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Exit codes reach at most 255, so results from 1000 up clearly mean a signal: 1014 for the
  // alarm on Linux.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return result;
}

#endif

// These paths come from macros and are fixed when this code is compiled.
std::string veskarPath() { return VESKAR_BIN; }
std::string veskarhxPath() { return VESKARHX_BIN; }
std::string makeSamplePath() { return MAKE_SAMPLE_BIN; }
std::filesystem::path sourceDir() { return VESKAR_SOURCE_DIR; }
std::filesystem::path buildDir() { return VESKAR_BINARY_DIR; }

// Turns expected text into DOS line ends: "a\nb" becomes "a\r\nb". The input must have bare line
// feeds, as a CR already there would be doubled.
std::string dos(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace veskartest

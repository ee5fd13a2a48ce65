#pragma once
// Output file in DOS text: every "\n" is written as CR LF on every platform.
// Writes go through one buffer of its own; failures are remembered and
// reported once, by close().
#include <cstdio>
#include <string>
#include <string_view>

namespace veskar {

class DosWriter {
 public:
  DosWriter() = default;
  ~DosWriter();
  DosWriter(const DosWriter&) = delete;
  DosWriter& operator=(const DosWriter&) = delete;

  // Creates or empties the file (binary mode). False when it cannot be opened.
  bool open(const std::string& path);

  void write(std::string_view text);
  // The text, which holds no line end, and then one: a whole line in one copy.
  void writeLine(std::string_view text);
  void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // Flushes and closes; false when any write or the close failed.
  bool close();

 private:
  void flushBuffer();

  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::size_t used_ = 0;
  static constexpr std::size_t kBufferSize = 1 << 16;
  char buffer_[kBufferSize];
};

}  // namespace veskar

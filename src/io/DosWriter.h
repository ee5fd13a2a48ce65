#pragma once
// Output file in DOS text: every "\n" is written as CR LF on every platform.
// Writes go through one buffer of its own. The first failed write ends the
// writing: later writes do nothing, failed() tells, and close() reports it.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace veskar {

class DosWriter {
 public:
  DosWriter() = default;
  ~DosWriter();
  DosWriter(const DosWriter&) = delete;
  DosWriter& operator=(const DosWriter&) = delete;

  // Takes over a file opened for writing in binary mode.
  void open(std::FILE* file);
  bool failed() const { return failed_; }

  void write(std::string_view text);
  // Bytes written as they are, a "\n" among them included.
  void writeBytes(std::string_view bytes);
  // A line formatted in place: room for `n` characters (well below the
  // buffer's size) of a line without its line end, then endLine() with the
  // number used, which adds the line end.
  char* lineSpace(std::size_t n) {
    if (used_ + n + 2 > kBufferSize) flushBuffer();
    return buffer_.get() + used_;
  }
  void endLine(std::size_t n) {
    used_ += n;
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
  }
  void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // Writes out what the buffer holds; false when any write so far failed.
  bool flush() {
    flushBuffer();
    return !failed_;
  }
  // Flushes and closes; false when any write or the close failed.
  bool close();

 private:
  void flushBuffer();
  void copy(const char* bytes, std::size_t n);

  std::FILE* file_ = nullptr;
  bool failed_ = false;
  std::size_t used_ = 0;
  // Writes of 1 MiB: a large listing costs few system calls. The buffer is
  // allocated at the first open and its pages are touched only as used.
  static constexpr std::size_t kBufferSize = 1 << 20;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace veskar

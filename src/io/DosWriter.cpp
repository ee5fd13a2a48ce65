#include "io/DosWriter.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "io/Format.h"

namespace veskar {

DosWriter::~DosWriter() {
  if (file_) close();
}

void DosWriter::open(std::FILE* file) {
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  file_ = file;
  failed_ = false;
  used_ = 0;
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the writer's own buffer is enough
}

void DosWriter::flushBuffer() {
  if (used_ && !failed_ && std::fwrite(buffer_.get(), 1, used_, file_) != used_) failed_ = true;
  used_ = 0;
}

// Copies bytes into the buffer in runs as large as the room left.
void DosWriter::copy(const char* bytes, std::size_t n) {
  while (n > 0) {
    if (used_ == kBufferSize) flushBuffer();
    const std::size_t run = std::min(n, kBufferSize - used_);
    std::memcpy(buffer_.get() + used_, bytes, run);
    used_ += run;
    bytes += run;
    n -= run;
  }
}

void DosWriter::write(std::string_view text) {
  if (failed_) return;
  // Line by line: the text up to a line end copied as a block, then CR LF.
  for (std::size_t at = 0; at < text.size();) {
    const char* end = static_cast<const char*>(std::memchr(text.data() + at, '\n', text.size() - at));
    const std::size_t stop = end ? static_cast<std::size_t>(end - text.data()) : text.size();
    copy(text.data() + at, stop - at);
    if (!end) break;
    copy("\r\n", 2);
    at = stop + 1;
  }
}

void DosWriter::writeBytes(std::string_view bytes) {
  if (failed_) return;
  copy(bytes.data(), bytes.size());
}

void DosWriter::format(const char* fmt, ...) {
  if (failed_) return;
  va_list args;
  va_start(args, fmt);
  std::string text = formatV(fmt, args);
  va_end(args);
  write(text);
}

bool DosWriter::close() {
  if (!file_) return false;
  flushBuffer();
  if (std::ferror(file_)) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace veskar

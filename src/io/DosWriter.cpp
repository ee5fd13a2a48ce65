#include "io/DosWriter.h"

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

void DosWriter::write(std::string_view text) {
  if (failed_) return;
  // Room for the worst case of one text character: CR LF.
  for (char c : text) {
    if (used_ + 2 > kBufferSize) flushBuffer();
    if (c == '\n') buffer_[used_++] = '\r';
    buffer_[used_++] = c;
  }
}

void DosWriter::writeBytes(std::string_view bytes) {
  if (failed_) return;
  for (char c : bytes) {
    if (used_ + 1 > kBufferSize) flushBuffer();
    buffer_[used_++] = c;
  }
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

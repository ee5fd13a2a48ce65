#include "io/DosWriter.h"

#include <cstdarg>
#include <cstring>

#include "io/Format.h"

namespace veskar {

DosWriter::~DosWriter() {
  if (file_) close();
}

bool DosWriter::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  failed_ = false;
  used_ = 0;
  if (!file_) return false;
  std::setvbuf(file_, nullptr, _IONBF, 0);  // the writer's own buffer is enough
  return true;
}

void DosWriter::flushBuffer() {
  if (used_ && std::fwrite(buffer_, 1, used_, file_) != used_) failed_ = true;
  used_ = 0;
}

void DosWriter::write(std::string_view text) {
  // Room for the worst case of one text character: CR LF.
  for (char c : text) {
    if (used_ + 2 > kBufferSize) flushBuffer();
    if (c == '\n') buffer_[used_++] = '\r';
    buffer_[used_++] = c;
  }
}

void DosWriter::writeLine(std::string_view text) {
  if (text.size() + 2 > kBufferSize) {
    write(text);
    write("\n");
    return;
  }
  if (used_ + text.size() + 2 > kBufferSize) flushBuffer();
  std::memcpy(buffer_ + used_, text.data(), text.size());
  used_ += text.size();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
}

void DosWriter::format(const char* fmt, ...) {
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

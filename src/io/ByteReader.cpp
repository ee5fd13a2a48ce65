#include "io/ByteReader.h"

#include <sys/stat.h>

#include <utility>

#include "io/Files.h"

namespace veskar {

ByteReader::ByteReader(std::FILE* file) : file_(file), buffer_(new unsigned char[kBufferSize]) {}

ByteReader::ByteReader(ByteReader&& other) noexcept { *this = std::move(other); }

ByteReader& ByteReader::operator=(ByteReader&& other) noexcept {
  if (this != &other) {
    close();
    file_ = std::exchange(other.file_, nullptr);
    buffer_ = std::move(other.buffer_);
    pos_ = std::exchange(other.pos_, 0);
    end_ = std::exchange(other.end_, 0);
    seekFailed_ = std::exchange(other.seekFailed_, false);
  }
  return *this;
}

std::size_t ByteReader::readSome(unsigned char* dst, std::size_t n) {
  std::size_t got = 0;
  if (!file_ || seekFailed_) return 0;
  while (got < n) {
    if (pos_ == end_ && n - got >= kBufferSize) {
      // A large read goes straight to its destination.
      const std::size_t direct = std::fread(dst + got, 1, n - got, file_);
      got += direct;
      if (direct == 0) break;
      continue;
    }
    if (pos_ == end_) {
      pos_ = 0;
      end_ = std::fread(buffer_.get(), 1, kBufferSize, file_);
      if (end_ == 0) break;
    }
    std::size_t take = std::min(n - got, end_ - pos_);
    std::memcpy(dst + got, buffer_.get() + pos_, take);
    pos_ += take;
    got += take;
  }
  return got;
}

uint64_t ByteReader::fileSize() const {
  struct stat st;
  if (!file_ || fstat(fileno(file_), &st) != 0 || st.st_size < 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

void ByteReader::seek(uint32_t offset) {
  if (!file_) return;
  pos_ = end_ = 0;
#ifdef _WIN32
  // off_t is 32 bits there: positions past 2 GiB need the 64-bit call.
  seekFailed_ = _fseeki64(file_, static_cast<long long>(offset), SEEK_SET) != 0;
#else
  seekFailed_ = fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0;
#endif
}

void ByteReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  pos_ = end_ = 0;
}

}  // namespace veskar

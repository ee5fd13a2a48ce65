#include "io/ByteReader.h"

#include "io/Platform.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace veskar {

// The open file and where it stands, so that a reader seeks only when
// another reader (or a seek) has moved it.
struct ByteReader::Shared {
  std::FILE* file = nullptr;
  uint64_t at = 0;
  bool atKnown = false;
  ~Shared() {
    if (file) std::fclose(file);
  }
  // Positions the file at an absolute offset; false when it cannot.
  bool moveTo(uint64_t offset) {
    if (atKnown && at == offset) return true;
    atKnown = false;
    if (!platform::seekTo(file, offset)) return false;
    at = offset;
    atKnown = true;
    return true;
  }
  std::size_t readAt(uint64_t offset, unsigned char* dst, std::size_t n) {
    if (!moveTo(offset)) return 0;
    const std::size_t got = std::fread(dst, 1, n, file);
    at += got;
    return got;
  }
};

ByteReader::ByteReader(std::FILE* file) {
  if (!file) return;
  shared_ = std::make_shared<Shared>();
  shared_->file = file;
}

ByteReader ByteReader::part(uint64_t offset, uint64_t size) const {
  ByteReader reader;
  if (!shared_) return reader;
  const uint64_t start = std::min(offset, limit_);
  reader.shared_ = shared_;
  reader.base_ = base_ + start;
  reader.limit_ = std::min(size, limit_ - start);
  return reader;
}

std::size_t ByteReader::refill() {
  pos_ = end_ = 0;
  if (next_ >= limit_) return 0;
  const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kBufferSize, limit_ - next_));
  if (!buffer_) buffer_.reset(new unsigned char[kBufferSize]);  // a reader that reads only large blocks needs none
  end_ = shared_->readAt(base_ + next_, buffer_.get(), want);
  next_ += end_;
  return end_;
}

std::size_t ByteReader::readSome(unsigned char* dst, std::size_t n) {
  std::size_t got = 0;
  if (!shared_) return 0;
  while (got < n) {
    if (pos_ == end_ && n - got >= kDirectRead) {
      // A large read goes straight to its destination: the rest of a read
      // the buffer began too, so that a reader of large blocks, once past
      // the buffer's bytes, has none of its bytes copied twice.
      if (next_ >= limit_) break;
      const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(n - got, limit_ - next_));
      const std::size_t direct = shared_->readAt(base_ + next_, dst + got, want);
      next_ += direct;
      got += direct;
      if (direct < want) break;
      continue;
    }
    if (pos_ == end_ && refill() == 0) break;
    const std::size_t take = std::min(n - got, end_ - pos_);
    std::memcpy(dst + got, buffer_.get() + pos_, take);
    pos_ += take;
    got += take;
  }
  return got;
}

void ByteReader::skip(uint64_t n) {
  if (n <= end_ - pos_) {
    pos_ += static_cast<std::size_t>(n);
    return;
  }
  const uint64_t at = position();
  seek(n > UINT64_MAX - at ? UINT64_MAX : at + n);
}

bool ByteReader::readFailed() const { return shared_ && std::ferror(shared_->file); }

uint64_t ByteReader::size() const {
  struct stat st;
  if (!shared_ || fstat(fileno(shared_->file), &st) != 0 || st.st_size < 0) return 0;
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  return fileSize <= base_ ? 0 : std::min(limit_, fileSize - base_);
}

void ByteReader::seek(uint64_t offset) {
  pos_ = end_ = 0;
  next_ = offset;
}

}  // namespace veskar

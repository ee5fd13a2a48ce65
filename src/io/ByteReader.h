#pragma once
// Reading of a binary file through a buffer of its own, and little-endian
// decoding of its fields, byte by byte, whatever the host's byte order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace veskar {

inline uint16_t readLe16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline int16_t readLeInt16(const unsigned char* p) { return static_cast<int16_t>(readLe16(p)); }

inline uint32_t readLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A file opened for reading in binary mode. Reads of a few bytes come from
// the buffer, so the cost of a read does not depend on how small it is.
class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::FILE* file);  // takes ownership
  ByteReader(ByteReader&& other) noexcept;
  ByteReader& operator=(ByteReader&& other) noexcept;
  ~ByteReader() { close(); }

  bool isOpen() const { return file_ != nullptr; }
  explicit operator bool() const { return isOpen(); }

  // Exactly n bytes; false when the file ends first.
  bool read(unsigned char* dst, std::size_t n) {
    if (end_ - pos_ >= n) {
      std::memcpy(dst, buffer_.get() + pos_, n);
      pos_ += n;
      return true;
    }
    return readSome(dst, n) == n;
  }
  // Reads what is there, up to n bytes; the rest of dst is left as it was.
  std::size_t readSome(unsigned char* dst, std::size_t n);
  // True when a read failed other than by reaching the end of the file.
  bool readFailed() const { return file_ && std::ferror(file_); }
  // The file's size in bytes, as the system tells it (0 when it cannot).
  uint64_t fileSize() const;
  // Positions at an absolute unsigned 32-bit offset (WADs up to 4 GiB).
  void seek(uint32_t offset);
  void close();

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  std::FILE* file_ = nullptr;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool seekFailed_ = false;  // then every later read fails
};

}  // namespace veskar

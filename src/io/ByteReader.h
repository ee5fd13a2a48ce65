#pragma once
// Reading of a binary file through a buffer of its own, and little-endian
// decoding of its fields, byte by byte, whatever the host's byte order.
// A reader may stand for a part of a file (a WAD stored inside an archive):
// its positions count from that part's start and it ends where the part
// ends. Several readers may share one open file: each keeps its own
// position and buffer, so their reads may come in any order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>


namespace veskar {

inline uint16_t readLe16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline int16_t readLeInt16(const unsigned char* p) { return static_cast<int16_t>(readLe16(p)); }

inline uint32_t readLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t readLe64(const unsigned char* p) {
  return static_cast<uint64_t>(readLe32(p)) | (static_cast<uint64_t>(readLe32(p + 4)) << 32);
}

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::FILE* file);  // takes ownership; the whole file
  ByteReader(ByteReader&& other) noexcept = default;
  ByteReader& operator=(ByteReader&& other) noexcept = default;

  bool isOpen() const { return shared_ != nullptr; }
  explicit operator bool() const { return isOpen(); }

  // A reader of `size` bytes of the same file from `offset` (of this
  // reader) on, as far as this reader goes.
  ByteReader part(uint64_t offset, uint64_t size) const;

  // Reads what is there, up to n bytes; the rest of dst is left as it was.
  std::size_t readSome(unsigned char* dst, std::size_t n);
  // Passes over n bytes, as a seek to the position n bytes on.
  void skip(uint64_t n);
  // True when a read failed other than by reaching the end of the file.
  bool readFailed() const;
  // The size in bytes, as far as the file holds it (0 when it cannot tell).
  uint64_t size() const;
  // Positions at an offset from the start; past the end every read fails.
  void seek(uint64_t offset);
  // The offset of the next byte a read gives.
  uint64_t position() const { return next_ - (end_ - pos_); }
  void close() { *this = ByteReader(); }

 private:
  struct Shared;
  std::size_t refill();

  static constexpr std::size_t kBufferSize = 1 << 16;
  static constexpr std::size_t kDirectRead = kBufferSize / 4;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<unsigned char[]> buffer_;
  uint64_t base_ = 0;           // where the part starts in the file
  uint64_t limit_ = UINT64_MAX;  // its size
  uint64_t next_ = 0;           // the offset of the byte after the buffer's end
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

}  // namespace veskar

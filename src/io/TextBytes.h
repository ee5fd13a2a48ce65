#pragma once
// The bytes of a text read whole into memory (a lump a reader needs). A
// large text is read into room made for it before any byte is written,
// neither cleared first nor moved as it grows, in the system's large pages
// where it has them: a text of tens of megabytes costs its read, not a
// clearing and thousands of page faults as well.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace veskar {

class TextBytes {
 public:
  TextBytes() = default;
  explicit TextBytes(std::string_view text) {
    reserve(text.size());
    append(text.data(), text.size());
  }

  // Room for `capacity` bytes in all, the bytes held kept.
  void reserve(std::size_t capacity);
  // Room for `more` bytes after those held, whose first byte it gives; the
  // caller writes them, then grows the size by as many as it wrote.
  char* room(std::size_t more) {
    if (more > capacity_ - size_) reserve(std::max(size_ + more, capacity_ * 2));
    return bytes_.get() + size_;
  }
  void grow(std::size_t written) { size_ += written; }
  void append(const char* data, std::size_t n) {
    if (n == 0) return;
    std::memcpy(room(n), data, n);
    grow(n);
  }
  void clear() { *this = TextBytes(); }

  std::size_t size() const { return size_; }
  std::string_view view() const { return {bytes_.get(), size_}; }
  operator std::string_view() const { return view(); }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace veskar

#include "io/TextBytes.h"

#include "io/Platform.h"

namespace veskar {

namespace {

// From this size a text's room is worth the advice of large pages.
constexpr std::size_t kLargeText = std::size_t{2} << 20;

}  // namespace

void TextBytes::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  std::unique_ptr<char[]> bytes(new char[capacity]);  // not cleared: every byte is written before it is read
  if (capacity >= kLargeText) platform::adviseLargePages(bytes.get(), capacity);
  if (size_ != 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

}  // namespace veskar

#pragma once
// A read-only view of a part of an open file, mapped into memory rather
// than read into a buffer: a text of many megabytes is then read from the
// system's cache of the file, with no copy and no fresh pages of its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace veskar {

// Parts smaller than this are read: a read of them costs less than a mapping.
constexpr uint64_t kMapFrom = 1 << 20;

class MappedBytes {
 public:
  MappedBytes() = default;
  // `size` bytes from `offset`, which the file must hold; empty when the
  // system cannot map them.
  static MappedBytes of(std::FILE* file, uint64_t offset, std::size_t size);
  MappedBytes(MappedBytes&& other) noexcept { swap(other); }
  MappedBytes& operator=(MappedBytes&& other) noexcept {
    MappedBytes gone(static_cast<MappedBytes&&>(other));
    swap(gone);
    return *this;
  }
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  ~MappedBytes();

  explicit operator bool() const { return base_ != nullptr; }
  std::string_view view() const { return {static_cast<const char*>(base_) + skip_, size_}; }

 private:
  void swap(MappedBytes& other) noexcept;

  void* base_ = nullptr;    // the mapping, from a page's start
  std::size_t skip_ = 0;    // from there to the first byte asked for
  std::size_t size_ = 0;
};

}  // namespace veskar

#include "io/TextLump.h"

#include <algorithm>

namespace veskar {

namespace {

class FileText final : public TextSource {
 public:
  FileText(const ByteReader& part, uint64_t size) : part_(part.part(0, size)), size_(size) {}
  TextRead read() const override {
    ByteReader reader = part_.part(0, size_);
    return {readUpTo(reader, size_), ""};
  }

 private:
  ByteReader part_;
  uint64_t size_;
};

class MemoryText final : public TextSource {
 public:
  explicit MemoryText(std::string text) : text_(std::move(text)) {}
  TextRead read() const override { return {text_, ""}; }

 private:
  std::string text_;
};

}  // namespace

std::string readUpTo(ByteReader& reader, uint64_t size) {
  // Its size at once, read straight into the text (a size larger than the
  // file holds is taken as the file's), then what a reader that cannot tell
  // its size has.
  const uint64_t available = reader.size();
  const uint64_t first = available != 0 ? std::min(size, available - std::min(available, reader.position())) : 0;
  std::string text(static_cast<std::size_t>(first), '\0');
  text.resize(reader.readSome(reinterpret_cast<unsigned char*>(text.data()), text.size()));
  unsigned char block[1 << 14];
  for (uint64_t left = size - text.size(); left > 0;) {
    const std::size_t got = reader.readSome(block, static_cast<std::size_t>(std::min<uint64_t>(left, sizeof block)));
    if (got == 0) break;
    text.append(reinterpret_cast<const char*>(block), got);
    left -= got;
  }
  return text;
}

std::shared_ptr<const TextSource> fileText(const ByteReader& part, uint64_t size) {
  return std::make_shared<FileText>(part, size);
}

std::shared_ptr<const TextSource> memoryText(std::string text) { return std::make_shared<MemoryText>(std::move(text)); }

}  // namespace veskar

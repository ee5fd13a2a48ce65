#include "io/TextLump.h"

#include <algorithm>


namespace veskar {

namespace {

class FileText final : public TextSource {
 public:
  FileText(const ByteReader& part, uint64_t size) : part_(part.part(0, size)), size_(size) {}
  TextRead read() const override {
    ByteReader reader = part_.part(0, size_);
    TextRead read;
    readUpTo(reader, size_, read.text);
    return read;
  }

 private:
  ByteReader part_;
  uint64_t size_;
};

class MemoryText final : public TextSource {
 public:
  explicit MemoryText(std::string text) : text_(std::move(text)) {}
  TextRead read() const override { return {TextBytes(text_), ""}; }

 private:
  std::string text_;
};

}  // namespace

void readUpTo(ByteReader& reader, uint64_t size, TextBytes& text,
              const std::function<void(const char*, std::size_t)>& each) {
  // Room for its size at once (a size larger than the file holds is taken
  // as the file's), read in pieces straight into it: a piece is still in the
  // cache for whoever is told of it.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const uint64_t available = reader.size();
  const uint64_t held = available - std::min(available, reader.position());
  text.reserve(text.size() + static_cast<std::size_t>(std::min(size, held)));
  for (uint64_t left = size; left > 0;) {
    const auto want = static_cast<std::size_t>(std::min<uint64_t>(left, kPiece));
    char* const at = text.room(want);
    const std::size_t got = reader.readSome(reinterpret_cast<unsigned char*>(at), want);
    if (got == 0) break;
    text.grow(got);
    if (each) each(at, got);
    left -= got;
  }
}

std::shared_ptr<const TextSource> fileText(const ByteReader& part, uint64_t size) {
  return std::make_shared<FileText>(part, size);
}

std::shared_ptr<const TextSource> memoryText(std::string text) { return std::make_shared<MemoryText>(std::move(text)); }

}  // namespace veskar

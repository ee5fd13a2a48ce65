#include "report/LevelStore.h"

#include "io/Memory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace veskar {

// The rows are written as the bytes they are in memory and read back by the
// same run: no file format, only room.
static_assert(std::is_trivially_copyable_v<LevelRow>);

namespace {
constexpr std::size_t kRowsPerRead = 1024;
}

void LevelRow::setTitle(std::string_view text) {
  titleLength = static_cast<uint8_t>(std::min(text.size(), sizeof title));
  std::memcpy(title, text.data(), titleLength);
}

void LevelRow::setName(std::string_view stored) {
  nameLength = static_cast<uint8_t>(std::min(stored.size(), sizeof name));
  std::memcpy(name, stored.data(), nameLength);
}

LevelStore::LevelStore() {
#ifndef _WIN32
  scratch_ = std::tmpfile();
#endif
}

LevelStore::~LevelStore() {
  if (scratch_) std::fclose(scratch_);
}

void LevelStore::add(const LevelRow& row) {
  if (!scratch_) {
    memory_.push_back(row);
  } else if ((reading_ && std::fseek(scratch_, 0, SEEK_END) != 0) || std::fwrite(&row, sizeof row, 1, scratch_) != 1) {
    throwOutOfMemory();
  }
  reading_ = false;
  ++count_;
}

void LevelStore::forEach(const std::function<void(const LevelRow&)>& visit) const {
  if (!scratch_) {
    for (const LevelRow& row : memory_) visit(row);
    return;
  }
  reading_ = true;
  if (std::fflush(scratch_) != 0 || std::fseek(scratch_, 0, SEEK_SET) != 0) throwOutOfMemory();
  std::vector<LevelRow> block(kRowsPerRead);
  for (std::size_t left = count_; left > 0;) {
    const std::size_t want = std::min(left, kRowsPerRead);
    if (std::fread(block.data(), sizeof(LevelRow), want, scratch_) != want) throwOutOfMemory();
    for (std::size_t i = 0; i < want; ++i) visit(block[i]);
    left -= want;
  }
}

}  // namespace veskar

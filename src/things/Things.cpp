/*
 * Reads a lump's thing records in blocks and keeps the per-type counts that the scan fills.
 * RecordSource hands out records from its block and calls refill() when that is used up. TypeTally
 * finds an entry through an index by type, where 0 means none, and takes its buffers at the first
 * add. Those buffers pass from a destroyed tally to a later one on the same thread, which relies
 * on every slot being 0 again.
 */
#include "things/Things.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "io/ByteReader.h"
#include "io/Format.h"
#include "io/Memory.h"

namespace veskar {

namespace {
constexpr std::size_t kRecordsPerBlock = 1 << 16;
}

RecordSource::RecordSource(ByteReader& wad, MapFormat format, const LumpEntry& lump)
    : wad_(wad),
      format_(format),
      remaining_(lump.size / static_cast<uint32_t>(recordSize(format))),
      block_(new unsigned char[kRecordsPerBlock * recordSize(format)]) {}

bool RecordSource::refill() {
  const std::size_t size = recordSize(format_);
  const std::size_t wanted = remaining_ < kRecordsPerBlock ? remaining_ : kRecordsPerBlock;
  // The division drops a record cut short: 25 bytes read at 10 a record give 2.
  const std::size_t records = wad_.readSome(block_.get(), wanted * size) / size;
  // A record the file cannot hold in full ends the lump.
  remaining_ = records < wanted ? 0 : remaining_ - static_cast<uint32_t>(records);
  at_ = 0;
  end_ = records * size;
  return records > 0;
}

// The emptied buffers of the last tally destroyed: every slot 0.
struct TypeTally::Spare {
  std::unique_ptr<TallyEntry[], FreeMemory> entries;
  std::unique_ptr<int32_t[], FreeMemory> slotByType;
};

TypeTally::Spare& TypeTally::spare() {
  thread_local Spare kept;
  return kept;
}

TypeTally::TypeTally() = default;

TypeTally::~TypeTally() {
  if (!slotByType_) return;
  Spare& kept = spare();
  if (kept.slotByType) return;
  // Must come before the moves, since it walks the entries to find the slots to zero.
  clear();
  kept.entries = std::move(entries_);
  kept.slotByType = std::move(slotByType_);
}

TypeTally::TypeTally(TypeTally&& other) noexcept
    : entries_(std::move(other.entries_)),
      slotByType_(std::move(other.slotByType_)),
      count_(std::exchange(other.count_, 0)) {}

TypeTally& TypeTally::operator=(TypeTally&& other) noexcept {
  if (this != &other) {
    entries_ = std::move(other.entries_);
    slotByType_ = std::move(other.slotByType_);
    // With its count at 0, the emptied source can still be cleared without touching its null
    // arrays.
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

void TypeTally::allocate() {
  constexpr std::size_t kTypes = 65536;
  Spare& kept = spare();
  if (kept.slotByType) {
    entries_ = std::move(kept.entries);
    slotByType_ = std::move(kept.slotByType);
    return;
  }
  entries_.reset(static_cast<TallyEntry*>(std::calloc(kTypes, sizeof(TallyEntry))));
  slotByType_.reset(static_cast<int32_t*>(std::calloc(kTypes, sizeof(int32_t))));
  if (!entries_ || !slotByType_) throwOutOfMemory();
}

const TallyEntry* TypeTally::find(int16_t type) const {
  if (!slotByType_) return nullptr;
  int32_t slot = slotByType_[slotOf(type)];
  return slot == 0 ? nullptr : &entries_[static_cast<std::size_t>(slot - 1)];
}

TallyEntry& TypeTally::add(int16_t type) {
  if (!slotByType_) allocate();
  int32_t& slot = slotByType_[slotOf(type)];
  if (slot == 0) {
    // Reused buffers still hold old counts, because clear() resets only the slots, so the whole
    // entry is overwritten here.
    entries_[static_cast<std::size_t>(count_)] = TallyEntry{type, {}};
    // The slot holds the index plus one: the first type gets 1 and lies in entries_[0].
    slot = ++count_;
  }
  return entries_[static_cast<std::size_t>(slot - 1)];
}

void TypeTally::clear() {
  for (int i = 0; i < count_; ++i) slotByType_[slotOf(entries_[static_cast<std::size_t>(i)].type)] = 0;
  count_ = 0;
}

}  // namespace veskar

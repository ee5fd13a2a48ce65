/*
 * Reads a lump's thing records in blocks and counts things by type. RecordSource loads at most
 * kRecordsPerBlock records at each refill, while TypeTally packs its entries in order of first
 * appearance and finds them through slotByType_. The tally's tables are allocated at the first
 * add, so find must cope with their absence.
 */
#include "things/Things.h"

#include <cstring>
#include <new>
#include <string>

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
  const std::size_t records = wad_.readSome(block_.get(), wanted * size) / size;
  // A record the file cannot hold in full ends the lump.
  remaining_ = records < wanted ? 0 : remaining_ - static_cast<uint32_t>(records);
  at_ = 0;
  end_ = records * size;
  return records > 0;
}

TypeTally::TypeTally() = default;

void TypeTally::allocate() {
  constexpr std::size_t kTypes = 65536;
  // Zeroed memory is already an empty tally, since slot 0 means that a type has no entry.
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
    // Slots hold the entry's index plus one: the first type goes to entries_[0] and stores 1. The
    // whole entry is assigned because clear() leaves old counts behind.
    entries_[static_cast<std::size_t>(count_)] = TallyEntry{type, {}};
    slot = ++count_;
  }
  return entries_[static_cast<std::size_t>(slot - 1)];
}

void TypeTally::clear() {
  // Resets only the slots in use, not all 65536. It needs the entries' types, so count_ must be
  // zeroed last.
  for (int i = 0; i < count_; ++i) slotByType_[slotOf(entries_[static_cast<std::size_t>(i)].type)] = 0;
  count_ = 0;
}

}  // namespace veskar

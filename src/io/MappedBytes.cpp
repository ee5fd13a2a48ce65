/*
 * Maps a byte range of an open file read-only, through the Windows or the POSIX calls. A mapping
 * must start on an aligned offset, so it begins at or below the byte asked for, and the distance
 * is kept for view() to add back. The object owns its mapping: moves swap the fields, and the
 * destructor unmaps.
 */
#include "io/MappedBytes.h"

#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace veskar {

namespace {

// Mappings start at a multiple of this.
uint64_t granularity() {
#ifdef _WIN32
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwAllocationGranularity;
#else
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<uint64_t>(page) : 4096;
#endif
}

}  // namespace

MappedBytes MappedBytes::of(std::FILE* file, uint64_t offset, std::size_t size) {
  MappedBytes mapped;
  if (!file || size == 0) return mapped;
  // With a granularity of 4096, offset 10000 gives start 8192 and skip 1808; a size of 100 then
  // maps 1908 bytes.
  const uint64_t start = offset - offset % granularity();
  const auto skip = static_cast<std::size_t>(offset - start);
  if (size > SIZE_MAX - skip) return mapped;
  const std::size_t length = skip + size;
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE) return mapped;
  HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) return mapped;
  void* base = MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(start >> 32), static_cast<DWORD>(start),
                             length);
  CloseHandle(mapping);  // the view keeps what it needs
  if (!base) return mapped;
#else
  if (start > static_cast<uint64_t>(INT64_MAX)) return mapped;
#ifdef MAP_POPULATE
  const int flags = MAP_PRIVATE | MAP_POPULATE;  // its pages mapped at once, not page by page
#else
  const int flags = MAP_PRIVATE;
#endif
  void* base = mmap(nullptr, length, PROT_READ, flags, fileno(file), static_cast<off_t>(start));
  // A failed mmap returns MAP_FAILED, which is not null, so storing it would make the object test
  // as mapped.
  if (base == MAP_FAILED) return mapped;
#endif
  mapped.base_ = base;
  mapped.skip_ = skip;
  mapped.size_ = size;
  return mapped;
}

MappedBytes::~MappedBytes() {
  if (!base_) return;
#ifdef _WIN32
  UnmapViewOfFile(base_);
#else
  // The same length as was mapped, counted from the aligned start.
  munmap(base_, skip_ + size_);
#endif
}

void MappedBytes::swap(MappedBytes& other) noexcept {
  std::swap(base_, other.base_);
  std::swap(skip_, other.skip_);
  std::swap(size_, other.size_);
}

}  // namespace veskar

#include "io/Memory.h"

#include <cstdlib>
#include <new>

namespace veskar {

namespace {

constexpr std::size_t kReserve = 64 * 1024;
void* reserve = nullptr;

// operator new calls it when an allocation fails: the reserve goes, and the
// failure is thrown with room to throw it.
void onFailedNew() { throwOutOfMemory(); }

}  // namespace

bool keepMemoryReserve() {
  if (!reserve) reserve = std::malloc(kReserve);
  std::set_new_handler(onFailedNew);
  return reserve != nullptr;
}

void throwOutOfMemory() {
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace veskar

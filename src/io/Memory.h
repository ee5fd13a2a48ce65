#pragma once
// Running out of memory is a message, never an abort: a little memory is
// kept back from the start of a run and given up at the first allocation
// that fails, so that the failure can still be thrown and reported even
// when the C++ runtime could not set up its own reserve.

namespace veskar {

// Keeps the reserve and makes every failed `new` give it up first; false
// when even the reserve cannot be had.
bool keepMemoryReserve();

// Gives up the reserve and throws std::bad_alloc: for allocations that are
// not made by `new` (calloc).
[[noreturn]] void throwOutOfMemory();

}  // namespace veskar

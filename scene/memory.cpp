// The engine's heap and its block copy and fill.
#include "xelk/memory.h"

#include <cstdlib>
#include <cstring>

namespace {
// destination + n - 1, computed without forming an out-of-range pointer when n is 0.
void* lastByte(void* destination, uint32_t n) {
  return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(destination) + n - 1);
}
}  // namespace

void* XELK_malloc(uint32_t size) { return std::calloc(size, 1); }

void* XELK_calloc(uint32_t count, uint32_t size) {
  uint32_t bytes;
  if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
  return XELK_malloc(bytes);
}

void XELK_free(void* block) { std::free(block); }

// Copies in ascending address order, so a destination below an overlapping source is safe.
void* XELK_memcpy(void* destination, const void* source, uint32_t n) {
  std::memmove(destination, source, n);
  return lastByte(destination, n);
}

void* XELK_memset(void* destination, uint32_t value, uint32_t n) {
  std::memset(destination, static_cast<int>(value & 0xFF), n);
  return lastByte(destination, n);
}

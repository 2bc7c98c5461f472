// The engine's heap and its block copy and fill.
#include "xelk/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "scene/heap_hook.h"

namespace {
// Null outside the tests that count blocks; the heap then costs one load and branch more.
std::atomic<HeapHook*> installedHook{nullptr};

// destination + n - 1, computed without forming an out-of-range pointer when n is 0.
void* lastByte(void* destination, uint32_t n) {
  return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(destination) + n - 1);
}
}  // namespace

HeapHook* installHeapHook(HeapHook* hook) { return installedHook.exchange(hook); }

void* XELK_malloc(uint32_t size) {
  if (HeapHook* hook = installedHook.load(std::memory_order_acquire)) return hook->allocate(size);
  return std::calloc(size, 1);
}

void* XELK_calloc(uint32_t count, uint32_t size) {
  uint32_t bytes;
  if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
  return XELK_malloc(bytes);
}

void XELK_free(void* block) {
  HeapHook* hook = installedHook.load(std::memory_order_acquire);
  if (hook == nullptr) {
    std::free(block);
  } else if (block != nullptr) {
    hook->release(block);
  }
}

// Copies in ascending address order, so a destination below an overlapping source is safe.
void* XELK_memcpy(void* destination, const void* source, uint32_t n) {
  std::memmove(destination, source, n);
  return lastByte(destination, n);
}

void* XELK_memset(void* destination, uint32_t value, uint32_t n) {
  std::memset(destination, static_cast<int>(value & 0xFF), n);
  return lastByte(destination, n);
}

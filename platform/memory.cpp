// Kernel memory blocks and the cache flush.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "xelk/ppc.h"

namespace {
constexpr size_t kVecAlignment = 32;
}

extern "C" {

void* PPCAllocVec(size_t size, uint32_t) {
  // aligned_alloc wants a multiple of the alignment; a zero-sized request still gets a block.
  size_t rounded = (size + kVecAlignment - 1) / kVecAlignment * kVecAlignment;
  if (rounded < size) return nullptr;
  if (rounded == 0) rounded = kVecAlignment;
  void* block = std::aligned_alloc(kVecAlignment, rounded);
  if (block != nullptr) std::memset(block, 0, rounded);
  return block;
}

void PPCFreeVec(void* block) { std::free(block); }

void PPCCacheFlushAll(void) { std::atomic_thread_fence(std::memory_order_seq_cst); }

}  // extern "C"

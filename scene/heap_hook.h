// Where the engine heap takes its blocks from, for tests that must see every block the engine
// makes and frees. Hosts never see this: they reach the heap only through XELK_malloc and
// XELK_free, and the header is not among the public ones.
#pragma once

#include <cstdint>

// The storage behind XELK_malloc and XELK_free while installed. allocate gives a zero-filled
// block or null; release is never called with null.
class HeapHook {
 public:
  virtual void* allocate(uint32_t size) = 0;
  virtual void release(void* block) = 0;

 protected:
  ~HeapHook() = default;
};

// Routes the heap through `hook` (null: back to the process heap) and returns the hook it
// replaces. Blocks must be freed through the storage that made them, so a hook is installed
// before its blocks are made and removed after they are freed.
HeapHook* installHeapHook(HeapHook* hook);

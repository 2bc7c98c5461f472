// A test's own engine heap: it counts the blocks the engine makes and checks that each is freed
// exactly once, in every build (the sanitizer build sees leaks too, the others would not).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "scene/heap_hook.h"

// Installed for its lifetime. A free of a block it did not make, or made and already freed, is
// counted and refused, so the test reports it instead of the process heap aborting.
class CountingHeap final : public HeapHook {
 public:
  CountingHeap();
  ~CountingHeap();
  CountingHeap(const CountingHeap&) = delete;
  CountingHeap& operator=(const CountingHeap&) = delete;

  void* allocate(uint32_t size) override;
  void release(void* block) override;

  // Made by this heap and not freed since.
  bool isLive(const void* block) const;
  // Success when every block made so far has been freed once and nothing else was freed.
  testing::AssertionResult everyBlockFreedOnce() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<void*, uint32_t> live_;  // block → size
  std::unordered_set<void*> freed_;           // freed and not made again since
  size_t made_ = 0;
  size_t freedTwice_ = 0;
  size_t freedUnknown_ = 0;
  HeapHook* replaced_;
};

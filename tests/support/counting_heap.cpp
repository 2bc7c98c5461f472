/*
 * Serves the engine's allocations from calloc while recording each block's address under a mutex;
 * releases are checked against that record, and the final verdict comes from what remains live and
 * the miscounted frees.
 */
#include "tests/support/counting_heap.h"

#include <cstdlib>

CountingHeap::CountingHeap() : replaced_(installHeapHook(this)) {}

CountingHeap::~CountingHeap() { installHeapHook(replaced_); }

void* CountingHeap::allocate(uint32_t size) {
  void* block = std::calloc(size, 1);
  if (block == nullptr) return nullptr;
  const std::lock_guard lock(mutex_);
  live_.emplace(block, size);
  // calloc may hand out an address freed earlier; dropping it here keeps live_ and freed_
  // disjoint.
  freed_.erase(block);
  ++made_;
  return block;
}

void CountingHeap::release(void* block) {
  const std::lock_guard lock(mutex_);
  if (live_.erase(block) == 0) {
    // Null lands in freedUnknown_, since allocate never records it.
    ++(freed_.count(block) != 0 ? freedTwice_ : freedUnknown_);
    return;
  }
  // Recorded before the free and under the lock, so a thread given the same address registers it
  // afterwards.
  freed_.insert(block);
  std::free(block);
}

bool CountingHeap::isLive(const void* block) const {
  const std::lock_guard lock(mutex_);
  return live_.count(const_cast<void*>(block)) != 0;
}

testing::AssertionResult CountingHeap::everyBlockFreedOnce() const {
  const std::lock_guard lock(mutex_);
  if (live_.empty() && freedTwice_ == 0 && freedUnknown_ == 0) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "of " << made_ << " blocks made, " << live_.size() << " still live";
  if (!live_.empty()) {
    failure << " (sizes";
    for (const auto& [block, size] : live_) failure << ' ' << size;
    failure << ')';
  }
  return failure << "; freed twice: " << freedTwice_ << "; freed but never made: " << freedUnknown_;
}

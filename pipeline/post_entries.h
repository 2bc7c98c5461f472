// The entries a frame collects for the after-passes, kept in the scene's PostBuffer from its
// start. The buffer holds what XELK_AllocDeepBuffer counted for the scene's entities; an entry
// beyond that (a scene grown since without a new count) is dropped, never written past the end,
// and a point that cannot be collected is not marked either.
#pragma once

#include <cstdint>

#include "pipeline/deep_entry_type.h"
#include "xelk/scene.h"

class PostEntries {
 public:
  explicit PostEntries(Scene& scene)
      : entries_(scene.PostBuffer), capacity_(scene.PostBuffer ? scene.PostCapacity : 0) {}

  // Appends the entry, or drops it when the buffer is full.
  void append(const DeepEntry& entry) {
    if (count_ < capacity_) entries_[count_++] = entry;
  }

  bool full() const { return count_ == capacity_; }

  DeepEntry* begin() const { return entries_; }
  DeepEntry* end() const { return entries_ + count_; }
  uint32_t count() const { return count_; }

 private:
  DeepEntry* entries_;
  uint32_t capacity_;
  uint32_t count_ = 0;
};

// Blocks of the engine heap held until they are handed on, so every early return frees them.
#pragma once

#include <cstdint>
#include <memory>

#include "xelk/memory.h"

struct EngineFree {
  void operator()(void* block) const { XELK_free(block); }
};

template <typename T>
using EngineBlock = std::unique_ptr<T, EngineFree>;

// A zero-filled block of `count` elements of T; null when it does not fit the engine heap's
// 32-bit sizes or memory runs out.
template <typename T>
EngineBlock<T> allocateBlock(uint64_t count) {
  const uint64_t bytes = count * sizeof(T);
  if (count > UINT32_MAX || bytes > UINT32_MAX) return nullptr;
  return EngineBlock<T>(static_cast<T*>(XELK_malloc(static_cast<uint32_t>(bytes))));
}

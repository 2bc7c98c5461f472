// Copies of zero-terminated strings in engine blocks, so that the engine's free operations can
// release them.
#pragma once

#include <cstring>

#include "xelk/memory.h"

// Null when the block cannot be allocated.
inline char* copyString(const char* source) {
  const auto size = static_cast<uint32_t>(std::strlen(source) + 1);
  auto* copy = static_cast<char*>(XELK_malloc(size));
  if (copy != nullptr) XELK_memcpy(copy, source, size);
  return copy;
}

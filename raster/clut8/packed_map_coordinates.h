// A 256 × 256 map's row and column (16.16) in one 64-bit word, the row in the high half and the
// column in the low half offset by 2^31, so that one addition steps both along a run. The sum is
// exact as long as the column stays inside 32 bits at every pixel of the run: then the low half
// stays inside 0 .. 2^32 - 1 and no carry or borrow reaches the row.
#pragma once

#include <cstdint>

#include "raster/simd/vector_spans.h"

inline uint64_t packedMapCoordinates(int32_t row, int32_t column) {
  return (uint64_t{static_cast<uint32_t>(row)} << 32) + (static_cast<uint32_t>(column) ^ 0x80000000u);
}

inline uint64_t packedMapSteps(int32_t rowStep, int32_t columnStep) {
  return (uint64_t{static_cast<uint32_t>(rowStep)} << 32) +
         static_cast<uint64_t>(int64_t{columnStep});
}

// Whether the column, stepped count - 1 times, stays inside 32 bits (it changes linearly).
inline bool packedColumnStaysExact(int32_t column, int32_t columnStep, int32_t count) {
  const int64_t last = runLastValue(column, columnStep, count);
  return last >= INT32_MIN && last <= INT32_MAX;
}

// mapIndex of the packed row and column.
inline uint32_t packedMapIndex(uint64_t packed) {
  return (static_cast<uint32_t>(packed >> 40) & 0xFF00u) |
         ((static_cast<uint32_t>(packed) >> 16) & 0xFFu);
}

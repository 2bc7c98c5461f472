/*
 * Computes the slopes in one linear pass, so at a row's edge the left or right neighbour comes
 * from the adjoining row.
 */
#include "maps/bump_plane.h"

#include <cstddef>

#include "maps/engine_block.h"

uint16_t* makeBumpPlane(const uint8_t* texels, uint32_t width, uint32_t height,
                        uint32_t heldRows) {
  const size_t count = size_t{width} * height;
  const size_t held = size_t{width} * heldRows;
  auto plane = allocateBlock<uint16_t>(count);
  if (!plane) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    const int32_t left = texels[i > 0 ? i - 1 : i];
    const int32_t right = texels[i + 1 < held ? i + 1 : i];
    const int32_t up = texels[i >= width ? i - width : i];
    const int32_t down = texels[i + width < held ? i + width : i];
    // Left minus right of -3 and up minus down of 20 give -2 + 2560 = 2558: a negative low part
    // borrows from the high byte.
    plane.get()[i] = static_cast<uint16_t>(((left - right) >> 1) + (((up - down) >> 1) * 256));
  }
  return plane.release();
}

// The map shapes the rasterizers' index arithmetic needs: checked once per face, so that no
// texel index can reach outside the map's pixels.
#pragma once

#include <cstdint>

#include "xelk/map.h"

// A map whose rows 0..255 of 256 texels can be indexed as row × 256 + column. Maps read from
// pictures carry one extra row, so the height may be 257.
inline bool is256Map(const Map* map) {
  return map != nullptr && map->Pixels != nullptr && map->Width == 256 && map->Height >= 256;
}

// A map indexed (row >> (16 - WidthShift)) & (HeightMask << WidthShift) plus
// (column >> 16) & WidthMask: its shift and masks must describe power-of-two sides, or the masks
// would reach past its texels.
inline bool hasPowerOfTwoSides(const Map* map) {
  if (map == nullptr || map->Pixels == nullptr || map->WidthShift > 16) return false;
  const uint32_t width = map->Width;
  const uint32_t height = map->Height;
  return width == (1u << map->WidthShift) && map->WidthMask == width - 1 && height != 0 &&
         (height & (height - 1)) == 0 && map->HeightMask == height - 1;
}

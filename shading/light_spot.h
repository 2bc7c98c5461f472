// The painter of dynamic light spots.
#pragma once

#include <cstdint>

// Adds the brush, scaled to size × size texels by nearest-texel sampling and centred on
// (u, v), into the 256 × 256 byte map dest, saturating at 255 and clipped to the map. Brush rows
// are 256 bytes apart; brushWidth is the span of the brush that the spot covers. size >= 1.
void AddLightMap(int32_t u, int32_t v, const uint8_t* brush, int32_t brushWidth, int32_t size,
                 uint8_t* dest);

// The bump plane of a map: texel bytes taken as heights, their slopes as offsets into a
// 256-wide map.
#pragma once

#include <cstdint>

// Width × height 16-bit values ((L - R) >> 1) + (((U - D) >> 1) × 256), L, R, U, D the texel
// bytes before, after, above and below each texel in `texels`, which holds `heldRows` rows. A
// neighbour outside those rows (above row 0, before the first texel, below or after the last
// held one) is the texel itself. Null when memory runs out.
uint16_t* makeBumpPlane(const uint8_t* texels, uint32_t width, uint32_t height, uint32_t heldRows);

// The texel formats maps are made in.
#pragma once

#include <cstdint>

// Bytes per texel in the current colour model: 1 for CLUT8, 2 for RGB15; 0 when the model is
// neither or has no pixel size yet, so no map can be made.
uint32_t currentTexelSize();

// An RGB15 texel from 8-bit channels.
constexpr uint16_t rgb15Texel(uint32_t red, uint32_t green, uint32_t blue) {
  return static_cast<uint16_t>(((red << 7) & 0x7C00) + ((green << 2) & 0x3E0) + (blue >> 3));
}

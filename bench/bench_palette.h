// The palette both sides of the frame benchmark draw with: the surface colours first, then a
// 6 × 6 × 6 colour cube and a grey ramp; and the 256 × 256 texture's pens.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace framebench {

std::array<uint32_t, 256> benchColours();

// 256 × 256 pens, row after row: tiles of the cube's colours with a grey grid.
std::vector<uint8_t> benchTexture();

}  // namespace framebench

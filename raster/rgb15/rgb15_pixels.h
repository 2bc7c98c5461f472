// RGB15 pixels and the 5-bit arithmetic on them. A pixel is 0RRRRRGGGGGBBBBB; for blending and
// filtering it is spread to a 32-bit word with red in bits 20-24, green in 10-14 and blue in
// 0-4, five spare bits above each channel, so that one multiply by a 5-bit weight moves all
// three channels at once.
#pragma once

#include <algorithm>
#include <cstdint>

namespace rgb15 {

inline constexpr uint32_t kSpreadMask = 0x01F07C1Fu;

// The top five bits of each channel of 0x..RRGGBB.
constexpr uint16_t pixelOfColour(uint32_t colour) {
  return static_cast<uint16_t>(((colour >> 19) & 0x1Fu) << 10 | ((colour >> 11) & 0x1Fu) << 5 |
                               ((colour >> 3) & 0x1Fu));
}

constexpr uint32_t spread(uint32_t pixel) {
  return (pixel & 0x7C00u) << 10 | (pixel & 0x03E0u) << 5 | (pixel & 0x001Fu);
}

constexpr uint16_t unspread(uint32_t m) {
  return static_cast<uint16_t>((m >> 10 & 0x7C00u) | (m >> 5 & 0x03E0u) | (m & 0x001Fu));
}

// s moved towards t by w/32 (w 0..31), both spread; unsigned, the shift logical.
constexpr uint32_t blendSpread(uint32_t s, uint32_t t, uint32_t w) {
  return s + (((t - s) * w) >> 5);
}

constexpr uint16_t blend(uint32_t s, uint32_t t, uint32_t w) {
  return unspread(blendSpread(spread(s), spread(t), w));
}

// The integer part of a 16.16 level or intensity, limited to 0..255: rounding of the 16.16
// steps can carry it a hair past the corners' range.
inline uint32_t byteOf(int32_t value) {
  return static_cast<uint32_t>(std::clamp(value >> 16, int32_t{0}, int32_t{255}));
}

// A texel whose channels are scaled, each in place, by a light byte (255 ≈ 1.0).
constexpr uint16_t litTexel(uint32_t t, uint32_t red, uint32_t green, uint32_t blue) {
  return static_cast<uint16_t>(
      ((((t & 0x7C00u) * red) & 0x7C0000u) + (((t & 0x03E0u) * green) & 0x3E000u) +
       (((t & 0x001Fu) * blue) & 0x1F00u)) >>
      8);
}

}  // namespace rgb15

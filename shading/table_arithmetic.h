// The arithmetic of the colour table builders: 32-bit products and sums that wrap around, and
// gun values limited to 0..255.
#pragma once

#include <cstdint>

inline int32_t mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline int32_t add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t clampGun(int32_t x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

constexpr int32_t kFixedOne = 0x10000;  // 1.0 in 16.16

/*
 * Builds the 256-entry colour table and the texture of pens that index into it. Both take their
 * pen ranges from the same constants, so moving the cube or the ramp moves the tiles and the grid
 * too.
 */
#include "bench/bench_palette.h"

#include "bench/frame_workload.h"

namespace framebench {

namespace {

constexpr uint32_t kCubeStart = kSurfaceCount;
constexpr uint32_t kCubeSide = 6;
constexpr uint32_t kGreyStart = kCubeStart + kCubeSide * kCubeSide * kCubeSide;

}  // namespace

std::array<uint32_t, 256> benchColours() {
  std::array<uint32_t, 256> colours{};
  for (uint32_t pen = 0; pen < kSurfaceCount; ++pen) colours[pen] = kSurfaceColours[pen];
  for (uint32_t i = 0; i < kCubeSide * kCubeSide * kCubeSide; ++i) {
    // Entry 47, for example, has r = 1 × 51, g = 7 % 6 × 51 = 51 and b = 5 × 51 = 255.
    const uint32_t r = i / 36 * 51, g = i / 6 % 6 * 51, b = i % 6 * 51;
    colours[kCubeStart + i] = r << 16 | g << 8 | b;
  }
  for (uint32_t pen = kGreyStart; pen < 256; ++pen) {
    const uint32_t grey = (pen - kGreyStart) * 255 / (255 - kGreyStart);
    colours[pen] = grey << 16 | grey << 8 | grey;
  }
  return colours;
}

std::vector<uint8_t> benchTexture() {
  std::vector<uint8_t> pens(256 * 256);
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 256; ++x) {
      const bool grid = x % 32 == 0 || y % 32 == 0;
      pens[y * 256 + x] = uint8_t(grid ? kGreyStart + 20 : kCubeStart + (x / 32 * 5 + y / 32 * 11) % 216);
    }
  }
  return pens;
}

}  // namespace framebench

/*
 * Paints the demo's pictures pixel by pixel. Each public function hands a lambda to paint(), which
 * calls it with x and y in row order and collects the results. The lambdas depend only on the
 * coordinates, with grain taken from noise(), so every run gives identical pixels.
 */
#include "toolkit/demo_textures.h"

#include <algorithm>
#include <cmath>

namespace xelk::tools {

namespace {

constexpr uint32_t kSide = kDemoTextureSide;

// A small, fixed integer hash: the same noise on every run.
uint32_t noise(uint32_t x, uint32_t y) {
  // Unsigned arithmetic, so the products wrap instead of overflowing.
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Clamping keeps an out-of-range channel from spilling into its neighbour's bits.
uint32_t rgb(int r, int g, int b) {
  const auto clamp = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
  return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

template <typename Texel, typename Paint>
std::vector<Texel> paint(Paint texel) {
  std::vector<Texel> pixels(kSide * kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) pixels[y * kSide + x] = texel(x, y);
  }
  return pixels;
}

}  // namespace

std::vector<uint32_t> brickTexture() {
  constexpr uint32_t kBrickHeight = 32, kBrickWidth = 64, kMortar = 4;
  return paint<uint32_t>([](uint32_t x, uint32_t y) {
    const uint32_t row = y / kBrickHeight;
    // Odd rows shift by half a brick: at y = 40, x = 32 gives 64, the mortar edge of the next
    // brick.
    const uint32_t shifted = x + (row % 2) * kBrickWidth / 2;
    if (y % kBrickHeight < kMortar || shifted % kBrickWidth < kMortar) {
      const int grey = 150 + int(noise(x, y) % 20);
      return rgb(grey, grey, grey - 10);
    }
    // Hashed by brick, not by pixel, so one base shade holds across a whole brick.
    const uint32_t brick = noise(shifted / kBrickWidth, row);
    const int shade = int(brick % 40) + int(noise(x, y) % 16);
    return rgb(150 + shade, 50 + shade / 2, 35 + shade / 3);
  });
}

std::vector<uint32_t> tileTexture() {
  constexpr uint32_t kTile = 128, kJoint = 6;
  return paint<uint32_t>([](uint32_t x, uint32_t y) {
    if (x % kTile < kJoint || y % kTile < kJoint) return rgb(60, 50, 45);
    const int grain = int(noise(x, y) % 12);
    return (x / kTile + y / kTile) % 2 ? rgb(200 + grain, 180 + grain, 140) : rgb(120 + grain, 80 + grain, 50);
  });
}

std::vector<uint32_t> skyReflection() {
  return paint<uint32_t>([](uint32_t x, uint32_t y) {
    const int horizon = 140;
    const int wave = int(6.0 * std::sin(x * 0.05));
    const int from = int(y) - horizon - wave;
    if (from < 0) {  // sky: deep blue at the top, pale at the horizon
      // t grows from 0 at the horizon to 255 at the top; the min is needed because the wave can
      // push the distance past 140 rows.
      const int t = std::min(-from * 255 / horizon, 255);
      return rgb(230 - t * 190 / 255, 235 - t * 150 / 255, 255 - t * 60 / 255);
    }
    const int t = std::min(from * 255 / (int(kSide) - horizon), 255);
    return rgb(90 - t / 4, 70 - t / 5, 40 - t / 8);
  });
}

std::vector<uint8_t> highlightLevels() {
  return paint<uint8_t>([](uint32_t x, uint32_t y) {
    const double dx = double(x) - 100.0, dy = double(y) - 90.0;
    const double spot = std::exp(-(dx * dx + dy * dy) / (2.0 * 28.0 * 28.0));
    // Peaks at 96 + 159 = 255, the most a byte holds; 28 pixels from the centre it is 192.
    return uint8_t(std::lround(96.0 + 159.0 * spot));
  });
}

std::vector<uint8_t> bumpHeights() {
  constexpr double kPeriod = 32.0;
  return paint<uint8_t>([](uint32_t x, uint32_t y) {
    const double cx = std::fmod(double(x), kPeriod) - kPeriod / 2, cy = std::fmod(double(y), kPeriod) - kPeriod / 2;
    const double r = std::sqrt(cx * cx + cy * cy) / (kPeriod / 2);
    // The cosine reaches zero at r = 1, so a bump meets the flat 60 without a step; its centre is
    // 240, halfway out 187.
    return uint8_t(r < 1.0 ? std::lround(60.0 + 180.0 * std::cos(r * 1.5707963267948966)) : 60);
  });
}

}  // namespace xelk::tools

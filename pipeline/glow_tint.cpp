#include "pipeline/glow_tint.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "numeric/fixed_point.h"
#include "scene/render_state.h"
#include "xelk/color_model.h"
#include "xelk/glow.h"
#include "xelk/lut.h"
#include "xelk/scene.h"

namespace {

constexpr uint32_t kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F;

// The glow colour 0x..RRGGBB as an RGB15 pixel: the top five bits of each channel.
uint32_t glowPixel(uint32_t colour) {
  return (colour >> 9 & kRed) | (colour >> 6 & kGreen) | (colour >> 3 & kBlue);
}

uint16_t tintRgb15(uint32_t pixel, uint32_t d, uint32_t k, uint32_t glow) {
  uint32_t out = 0;
  for (uint32_t mask : {kRed, kGreen, kBlue}) {
    const uint32_t c = ((pixel & mask) * (255 - d) + (glow & mask) * k) >> 8;
    out |= c > mask ? mask : c & mask;
  }
  return static_cast<uint16_t>(out);
}

// Calls tint(index, distance) for every pixel of the rectangle with a distance in rows first ..
// end - 1.
template <class Tint>
void forEachDistance(const GlowDistBuffer& b, int32_t first, int32_t end, Tint&& tint) {
  const size_t stride = b.Width;
  for (int32_t y = std::max(b.MinY, first); y <= std::min(b.MaxY, end - 1); ++y) {
    const uint8_t* row = b.Dist + y * stride;
    for (int32_t x = b.MinX; x <= b.MaxX; ++x) {
      if (row[x] != 0) tint(y * stride + x, uint32_t{row[x]});
    }
  }
}

bool tintable(const GlowDistBuffer& b) {
  return (b.Flags & GlowBufferCleared) && b.MinX <= b.MaxX && b.MinY <= b.MaxY &&
         b.Dist != nullptr && b.Width == static_cast<uint32_t>(XELK_ChunkyWidth) &&
         b.Height == static_cast<uint32_t>(XELK_ChunkyHeight) && b.MinX >= 0 && b.MinY >= 0 &&
         b.MaxX < XELK_ChunkyWidth && b.MaxY < XELK_ChunkyHeight;
}

}  // namespace

GlowTint::GlowTint(const Scene& scene) : scene_(scene) {
  int32_t first = INT32_MAX, last = INT32_MIN;
  for (const GlowDistBuffer* b = scene.GlowBuffers; b != nullptr; b = b->Next) {
    if (tintable(*b)) first = std::min(first, b->MinY), last = std::max(last, b->MaxY);
  }
  if (first <= last) first_ = first, end_ = last + 1;
}

void GlowTint::rows(int32_t first, int32_t end) const {
  if (first >= end) return;
  for (const GlowDistBuffer* b = scene_.GlowBuffers; b != nullptr; b = b->Next) {
    if (!tintable(*b)) continue;
    if (XELK_RenderColorModel == XELK_CLUT8) {
      if (b->TintLUT == nullptr || b->TintLUT->Table == nullptr) continue;
      const uint8_t* table = b->TintLUT->Table;
      forEachDistance(*b, first, end, [&](size_t i, uint32_t d) {
        XELK_Chunky8[i] = table[uint32_t{XELK_Chunky8[i]} << 8 | d];
      });
    } else {
      const uint32_t glow = glowPixel(b->Color);
      const float intensity = b->Intensity;
      forEachDistance(*b, first, end, [&](size_t i, uint32_t d) {
        const int32_t k = truncToInt32(static_cast<float>(d) * intensity);
        // Any weight from 0xFFFF up saturates every channel the glow colour has.
        const uint32_t weight = k > 0 ? std::min(static_cast<uint32_t>(k), 0xFFFFu) : 0;
        XELK_Chunky16[i] = tintRgb15(XELK_Chunky16[i], d, weight, glow);
      });
    }
  }
}

int64_t GlowTint::pixelsIn(int32_t y) const {
  int64_t pixels = 0;
  for (const GlowDistBuffer* b = scene_.GlowBuffers; b != nullptr; b = b->Next) {
    if (tintable(*b) && y >= b->MinY && y <= b->MaxY) pixels += int64_t{b->MaxX} - b->MinX + 1;
  }
  return pixels;
}

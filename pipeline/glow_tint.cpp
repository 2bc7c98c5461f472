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

// The tint of one RGB15 buffer, its glow terms worked out once for each distance. With c and g a
// channel's five bits in the pixel and the glow colour, the channel's formula comes to
// min((c × (255 − d) + g × k) >> 8, 31). A glow term g × k from 8192 up saturates the channel
// whatever c is, so it is kept at 8192 and every sum fits in 16 bits: the three channels, 16 bits
// apart in one 64-bit word, are tinted by one multiply.
class Rgb15Tint {
 public:
  Rgb15Tint(uint32_t colour, float intensity) {
    const uint64_t glow =
        spread((colour >> 9 & 0x7C00) | (colour >> 6 & 0x3E0) | (colour >> 3 & 0x1F));
    for (uint32_t d = 0; d < 256; ++d) {
      const int32_t k = truncToInt32(static_cast<float>(d) * intensity);
      const uint64_t weight = k > 0 ? std::min(static_cast<uint32_t>(k), kMaxTerm) : 0;
      terms_[d] = 0;
      for (int shift : {0, 16, 32}) {
        terms_[d] |= std::min((glow >> shift & 0x1F) * weight, uint64_t{kMaxTerm}) << shift;
      }
    }
  }

  uint16_t operator()(uint32_t pixel, uint32_t d) const {
    const uint64_t sums = spread(pixel) * (255 - d) + terms_[d];
    const uint64_t channels = sums >> 8 & 0x3F003F003F;  // each at most 62
    const uint64_t saturated = (channels & 0x2000200020) >> 5;
    const uint64_t out = (channels | saturated * 0x1F) & 0x1F001F001F;
    return static_cast<uint16_t>((out >> 22 & 0x7C00) | (out >> 11 & 0x3E0) | (out & 0x1F));
  }

 private:
  static constexpr uint32_t kMaxTerm = 8192;
  // An RGB15 pixel's channels 16 bits apart: red from bit 32, green from 16, blue from 0.
  static uint64_t spread(uint32_t pixel) {
    return (uint64_t{pixel} & 0x7C00) << 22 | (pixel & 0x3E0) << 11 | (pixel & 0x1F);
  }

  uint64_t terms_[256];
};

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
      const Rgb15Tint tint(b->Color, b->Intensity);
      forEachDistance(*b, first, end,
                      [&](size_t i, uint32_t d) { XELK_Chunky16[i] = tint(XELK_Chunky16[i], d); });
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

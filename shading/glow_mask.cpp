// The glow falloff mask and the per-object copies scaled from it.
#include <cmath>

#include "xelk/entity.h"
#include "xelk/glow.h"
#include "xelk/memory.h"

uint8_t* XELK_GlowDistMask = nullptr;

namespace {

constexpr uint32_t kMaskBytes = kGlowMaskSide * kGlowMaskSide;
constexpr uint32_t kLargestScaledSide = 255;

}  // namespace

uint32_t XELK_InitGlow() {
  if (XELK_GlowDistMask == nullptr) {
    XELK_GlowDistMask = static_cast<uint8_t*>(XELK_malloc(kMaskBytes));
    if (XELK_GlowDistMask == nullptr) return 0;
  }
  for (int row = 0; row < int(kGlowMaskSide); ++row) {
    for (int col = 0; col < int(kGlowMaskSide); ++col) {
      const int dy = row - 128, dx = col - 128;
      const double level = 255.0 - 2.0 * std::sqrt(double(dy * dy + dx * dx));
      XELK_GlowDistMask[row * kGlowMaskSide + col] = level > 0.0 ? uint8_t(level) : 0;
    }
  }
  return 1;
}

void XELK_DeInitGlow() {
  XELK_free(XELK_GlowDistMask);
  XELK_GlowDistMask = nullptr;
}

// Output row i samples mask row (i × step) >> 16 with step = 0xFF0000 / size + 1, and so do the
// columns; the result is stored with stride size.
uint32_t XELK_ScaleGlowDistMask(ObjectEntity* object, uint32_t size) {
  if (object == nullptr || XELK_GlowDistMask == nullptr || size == 0 || size > kLargestScaledSide) {
    return 0;
  }
  if (object->GlowMask == nullptr) {
    object->GlowMask = static_cast<uint8_t*>(XELK_malloc(kMaskBytes));
    if (object->GlowMask == nullptr) return 0;
    object->GlowMaskSize = 0;
  }
  if (object->GlowMaskSize != size) {
    const uint32_t step = 0xFF0000u / size + 1;
    uint8_t* out = object->GlowMask;
    for (uint32_t row = 0; row < size; ++row) {
      const uint8_t* source = XELK_GlowDistMask + ((row * step) >> 16) * kGlowMaskSide;
      for (uint32_t col = 0; col < size; ++col) *out++ = source[(col * step) >> 16];
    }
    object->GlowMaskSize = size;
  }
  object->SurfaceFlags |= SFGlowMaskScaled;
  return 1;
}

#include "pipeline/shadow_darkening.h"

#include <cstring>

#include "scene/render_state.h"
#include "xelk/color_model.h"
#include "xelk/palette.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

namespace {

// Pixels taken a block at a time: a block whose counters are all 0, as most are, is passed over
// after one test of its counters read as words; in the others every pixel takes black or keeps
// its value, a loop of fixed length the compiler writes as vector selects.
constexpr size_t kBlock = 64;

bool anyCounterSet(const uint8_t* counters) {
  uint64_t any = 0;
  for (size_t k = 0; k < kBlock; k += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, counters + k, sizeof word);
    any |= word;
  }
  return any != 0;
}

// (The buffers never overlap: said so, the loop needs no run-time test to be vectorized.)
template <typename Pixel>
void blackenBlock(Pixel* __restrict pixels, const uint8_t* __restrict counters, Pixel black) {
  for (size_t k = 0; k < kBlock; ++k) pixels[k] = counters[k] != 0 ? black : pixels[k];
}

template <typename Pixel>
void paintShadowed(Pixel* pixels, const uint8_t* stencil, Pixel black, size_t i, size_t last) {
  for (; i + kBlock <= last; i += kBlock) {
    if (!anyCounterSet(stencil + i)) continue;
    blackenBlock(pixels + i, stencil + i, black);
  }
  for (; i < last; ++i) {
    if (stencil[i] != 0) pixels[i] = black;
  }
}

}  // namespace

ShadowDarkening::ShadowDarkening(const Scene& scene, const XView& view)
    : stencil_(XELK_StencilBuffer), width_(view.Width) {
  if (stencil_ == nullptr) return;
  if (XELK_RenderColorModel == XELK_CLUT8) {
    if (scene.Palette == nullptr) return;  // no pen to fit black to
    black_ = static_cast<uint8_t>(XELK_FastFitBestPen(scene.Palette, 0, 0, 0));
    clut8_ = true;
    pixels_ = XELK_Chunky8;
  } else if (XELK_RenderColorModel == XELK_RGB15) {
    pixels_ = XELK_Chunky16;
  }
}

void ShadowDarkening::rows(int32_t first, int32_t end) const {
  if (pixels_ == nullptr || first >= end) return;
  const size_t from = first * width_, last = end * width_;
  if (clut8_) {
    paintShadowed(static_cast<uint8_t*>(pixels_), stencil_, static_cast<uint8_t>(black_), from,
                  last);
  } else {
    paintShadowed(static_cast<uint16_t*>(pixels_), stencil_, black_, from, last);
  }
}

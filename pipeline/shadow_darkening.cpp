#include "pipeline/shadow_darkening.h"

#include <cstddef>
#include <cstdint>

#include "pipeline/row_bands.h"
#include "scene/render_state.h"
#include "xelk/color_model.h"
#include "xelk/palette.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

namespace {

template <typename Pixel>
void paintShadowed(Pixel* pixels, const XView& view, Pixel black) {
  const size_t width = view.Width;
  inRowBands(static_cast<int32_t>(view.Height), [&](int32_t first, int32_t end) {
    for (size_t i = first * width; i < end * width; ++i) {
      if (XELK_StencilBuffer[i] != 0) pixels[i] = black;
    }
  });
}

}  // namespace

void darkenShadowedPixels(const Scene& scene, const XView& view) {
  if (XELK_StencilBuffer == nullptr) return;
  if (XELK_RenderColorModel == XELK_CLUT8) {
    if (scene.Palette == nullptr) return;  // no pen to fit black to
    const auto pen = static_cast<uint8_t>(XELK_FastFitBestPen(scene.Palette, 0, 0, 0));
    paintShadowed(XELK_Chunky8, view, pen);
  } else if (XELK_RenderColorModel == XELK_RGB15) {
    paintShadowed(XELK_Chunky16, view, uint16_t{0});
  }
}

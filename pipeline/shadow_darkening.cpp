#include "pipeline/shadow_darkening.h"

#include <cstddef>
#include <cstdint>

#include "scene/render_state.h"
#include "xelk/color_model.h"
#include "xelk/palette.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

namespace {

template <typename Pixel>
void paintShadowed(Pixel* pixels, size_t count, Pixel black) {
  for (size_t i = 0; i < count; ++i) {
    if (XELK_StencilBuffer[i] != 0) pixels[i] = black;
  }
}

}  // namespace

void darkenShadowedPixels(const Scene& scene, const XView& view) {
  if (XELK_StencilBuffer == nullptr) return;
  const size_t count = size_t{view.Width} * view.Height;
  if (XELK_RenderColorModel == XELK_CLUT8) {
    if (scene.Palette == nullptr) return;  // no pen to fit black to
    const auto pen = static_cast<uint8_t>(XELK_FastFitBestPen(scene.Palette, 0, 0, 0));
    paintShadowed(XELK_Chunky8, count, pen);
  } else if (XELK_RenderColorModel == XELK_RGB15) {
    paintShadowed(XELK_Chunky16, count, uint16_t{0});
  }
}

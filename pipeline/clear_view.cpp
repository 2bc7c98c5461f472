// XELK_ClearXView: the view's drawing buffer filled with the scene's background, in bands of
// rows on the render threads.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "pipeline/background_target.h"
#include "pipeline/pixel_fill.h"
#include "pipeline/row_bands.h"
#include "scene/render_state.h"
#include "xelk/background.h"
#include "xelk/color_model.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

namespace {

// The first `count` pixels set to `pixel`, each band of rows filling its own part of them.
template <typename Pixel>
void fill(const XView& view, void* target, Pixel pixel, size_t count) {
  if (view.PixelSize != sizeof(Pixel)) return;  // the buffer holds pixels of another model
  auto* pixels = static_cast<Pixel*>(target);
  const size_t width = view.Width;
  inRowBands(static_cast<int32_t>(view.Height), [&](int32_t first, int32_t end) {
    const size_t from = std::min(first * width, count);
    fillValues(pixels + from, std::min(end * width, count) - from, pixel);
  });
}

void clearToColor(const Scene& scene, const XView& view) {
  void* target = drawingBuffer(view);
  if (target == nullptr) return;
  const size_t pixels = size_t{view.Width} * view.Height;
  if (XELK_RenderColorModel == XELK_CLUT8) {
    fill(view, target, static_cast<uint8_t>(scene.BackPen), pixels);
  } else if (XELK_RenderColorModel == XELK_RGB15) {
    const uint32_t r = (scene.BackColor >> 16) & 0xFF;
    const uint32_t g = (scene.BackColor >> 8) & 0xFF;
    const uint32_t b = scene.BackColor & 0xFF;
    const auto pixel = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    // Whole groups of 32 pixels only: the last pixels of an odd-sized view keep their values.
    fill(view, target, pixel, pixels / 32 * 32);
  }
}

}  // namespace

void XELK_ClearXView(Scene* scene, XView* view) {
  if (scene == nullptr || view == nullptr) return;
  // Type 0 is the plain colour, and so is a picture background the scene cannot give. Any
  // other type draws nothing.
  switch ((scene->Flags & SceneBackgroundMask) >> 8) {
    case 0:
      clearToColor(*scene, *view);
      break;
    case 1:
      if (!XELK_RenderEnvBackground(scene, view)) clearToColor(*scene, *view);
      break;
    case 2:
    case 3:
    case 4:
      if (!XELK_RenderFloorSkyBackground(scene, view)) clearToColor(*scene, *view);
      break;
    default:
      break;
  }
}

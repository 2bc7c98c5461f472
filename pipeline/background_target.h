// The buffer a background is drawn into, and what both background renderers check of a map.
#pragma once

#include <cstdint>

#include "scene/render_state.h"
#include "xelk/color_model.h"
#include "xelk/map.h"
#include "xelk/xview.h"

// The view's drawing buffer: the second buffer in blend mode, else the displayed one.
inline void* drawingBuffer(const XView& view) {
  return (view.Flags & XViewBlend) != 0 ? view.Buffer2 : view.Chunky;
}

// A map whose texels are pixels of the current colour model.
inline bool texelsOfModel(const Map* map) {
  return map != nullptr && map->Pixels != nullptr && map->PixelSize == XELK_PixelSize;
}

// Calls draw.template operator()<Pixel>() with the pixel type of the colour model; false in any
// other model.
template <class Draw>
bool withModelPixel(Draw&& draw) {
  switch (XELK_RenderColorModel) {
    case XELK_CLUT8: draw.template operator()<uint8_t>(); return true;
    case XELK_RGB15: draw.template operator()<uint16_t>(); return true;
    default: return false;
  }
}

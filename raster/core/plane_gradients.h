// Attribute gradients from the plane through a face's three corners, in floats: across the
// screen per pixel, and down the long edge per row.
#pragma once

#include "raster/core/vertex_sort.h"

struct PlaneGradients {
  float x0, y0, x1, y1, x2, y2;
  float d;  // (x0 - x2)(y1 - y2) - (x1 - x2)(y0 - y2); 0 for a face of no area

  [[gnu::always_inline]] static PlaneGradients of(const SortedCorners& c) {
    const float x0 = c.v0->ScreenX, y0 = c.v0->ScreenY;
    const float x1 = c.v1->ScreenX, y1 = c.v1->ScreenY;
    const float x2 = c.v2->ScreenX, y2 = c.v2->ScreenY;
    return {x0, y0, x1, y1, x2, y2, (x0 - x2) * (y1 - y2) - (x1 - x2) * (y0 - y2)};
  }

  // da/dx of an attribute with corner values a0, a1, a2; the face must have area.
  [[gnu::always_inline]] float perPixel(float a0, float a1, float a2) const {
    return ((a0 - a2) * (y1 - y2) - (a1 - a2) * (y0 - y2)) / d;
  }

  // da/dy along the long edge, top corner to bottom corner.
  float perRow(float a0, float a2) const { return (a2 - a0) / (y2 - y0); }
};

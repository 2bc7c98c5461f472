// A map stretched over a rectangle of a view with nearest-texel sampling: the steps through the
// map, the clipping of the rectangle to the view and the walk over its pixels. Each colour
// model says how a texel combines with the pixel beneath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "xelk/map.h"

// The part of one axis of the rectangle inside the view: the first pixel, the pixel count and
// the 16.16 source position at that pixel.
struct ScaledAxis {
  int32_t first;
  int32_t count;
  uint32_t source;
};

// Pixels left of (or above) the view are skipped: they advance the source by whole steps. Only
// an axis that still reaches into the view gets a source position, so -at < size and the
// product stays below size × step.
inline ScaledAxis clipScaledAxis(int32_t at, int32_t size, uint32_t step, int32_t limit) {
  int64_t first = at;
  int64_t count = size;
  uint32_t source = 0;
  if (first < 0) {
    count += first;
    if (count > 0) source = static_cast<uint32_t>(-first) * step;
    first = 0;
  }
  if (first + count > limit) count = limit - first;
  return {static_cast<int32_t>(first), count > 0 ? static_cast<int32_t>(count) : 0, source};
}

struct ScaledRect {
  ScaledAxis columns;
  ScaledAxis rows;
  uint32_t stepX;  // map texels per target pixel, 16.16
  uint32_t stepY;
};

// The drawn part of the map scaled to width × height at (x, y) in a view of viewWidth ×
// viewHeight pixels, or nothing when no pixel of it is inside the view (the map is read only for
// a rectangle that is not empty). Every source position stays below width × step ≤ Width << 16,
// so a sampled texel is always in the map.
inline std::optional<ScaledRect> placeScaledRect(uint32_t viewWidth, uint32_t viewHeight,
                                                 int32_t x, int32_t y, const Map* map,
                                                 int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const uint32_t stepX = (map->Width << 16) / static_cast<uint32_t>(width);
  const uint32_t stepY = (map->Height << 16) / static_cast<uint32_t>(height);
  const ScaledAxis columns = clipScaledAxis(x, width, stepX, static_cast<int32_t>(viewWidth));
  const ScaledAxis rows = clipScaledAxis(y, height, stepY, static_cast<int32_t>(viewHeight));
  if (columns.count == 0 || rows.count == 0) return std::nullopt;
  return ScaledRect{columns, rows, stepX, stepY};
}

// Every pixel of the placed rectangle becomes combine(texel, pixel); buffer rows are
// bufferWidth pixels, map rows mapWidth texels.
template <class Pixel, class Texel, class Combine>
inline void blitScaled(const ScaledRect& r, Pixel* buffer, uint32_t bufferWidth,
                       const Texel* texels, uint32_t mapWidth, Combine&& combine) {
  uint32_t sourceY = r.rows.source;
  for (int32_t row = 0; row < r.rows.count; ++row) {
    const Texel* const source = texels + ptrdiff_t{sourceY >> 16} * mapWidth;
    Pixel* target = buffer + ptrdiff_t{r.rows.first + row} * bufferWidth + r.columns.first;
    uint32_t sourceX = r.columns.source;
    for (int32_t column = 0; column < r.columns.count; ++column) {
      target[column] = combine(source[sourceX >> 16], target[column]);
      sourceX += r.stepX;
    }
    sourceY += r.stepY;
  }
}

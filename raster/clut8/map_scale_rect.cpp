// XELK_MapScaleRect: a map stretched over a rectangle of an 8-bit view with nearest-texel
// sampling, each texel blended with the pen beneath through a 256 × 256 table.
#include <cstddef>
#include <cstdint>

#include "xelk/clut8_map_scale.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/xview.h"

namespace {

// The part of one axis of the rectangle inside the view: the first pixel, the pixel count and
// the 16.16 source position at that pixel.
struct ClippedAxis {
  int32_t first;
  int32_t count;
  uint32_t source;
};

ClippedAxis clipAxis(int32_t at, int32_t size, uint32_t step, int32_t limit) {
  int64_t first = at;
  int64_t count = size;
  uint32_t source = 0;
  if (first < 0) {
    // Skipped pixels advance the source by whole steps; only a rectangle that still reaches
    // into the view is drawn, so -at < size and the product stays below size × step.
    count += first;
    if (count > 0) source = static_cast<uint32_t>(-first) * step;
    first = 0;
  }
  if (first + count > limit) count = limit - first;
  return {static_cast<int32_t>(first), count > 0 ? static_cast<int32_t>(count) : 0, source};
}

}  // namespace

void XELK_MapScaleRect(XView* view, int32_t x, int32_t y, Map* map, int32_t width, int32_t height,
                       LUT* lut) {
  if (width <= 0 || height <= 0) return;
  // Steps through the map per target pixel, 16.16. Every source position in the rectangle stays
  // below width × step ≤ Width << 16, so the sampled texel is always inside the map.
  const uint32_t stepX = (map->Width << 16) / static_cast<uint32_t>(width);
  const uint32_t stepY = (map->Height << 16) / static_cast<uint32_t>(height);
  const ClippedAxis columns = clipAxis(x, width, stepX, static_cast<int32_t>(view->Width));
  const ClippedAxis rows = clipAxis(y, height, stepY, static_cast<int32_t>(view->Height));
  if (columns.count == 0 || rows.count == 0) return;

  auto* const buffer =
      static_cast<uint8_t*>((view->Flags & XViewBlend) != 0 ? view->Buffer2 : view->Chunky);
  const auto* const texels = static_cast<const uint8_t*>(map->Pixels);
  const uint8_t* const table = lut->Table;
  uint32_t sourceY = rows.source;
  for (int32_t row = 0; row < rows.count; ++row) {
    const uint8_t* const source = texels + ptrdiff_t{sourceY >> 16} * map->Width;
    uint8_t* target = buffer + ptrdiff_t{rows.first + row} * view->Width + columns.first;
    uint32_t sourceX = columns.source;
    for (int32_t column = 0; column < columns.count; ++column) {
      target[column] = table[(uint32_t{source[sourceX >> 16]} << 8) | target[column]];
      sourceX += stepX;
    }
    sourceY += stepY;
  }
}

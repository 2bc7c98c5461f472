// XELK_CLUT8TxtFace_exp: the plain textured member for textures of any power-of-two size. Unlike
// the rest of the family it keeps sub-pixel positions: the float edge walk of the rasterizer
// core with truncated 16.16 values and spans from the ceiling of either edge, texture gradients
// from the plane through the three corners, every span prestepped to its first pixel. It is also
// the one member that checks its spans against the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "numeric/fixed_point.h"
#include "raster/core/float_edges.h"
#include "raster/core/map_shape.h"
#include "raster/core/plane_gradients.h"
#include "raster/core/vertex_sort.h"
#include "scene/band_rows.h"
#include "scene/render_state.h"
#include "xelk/clut8_faces.h"
#include "xelk/entity.h"
#include "xelk/map.h"

namespace {

constexpr FloatEdgeRules kEdgeRules{FixedRounding::Truncate, SpanRightEnd::Ceil};

// The lines printed when a span is inverted or leaves the buffer, by the long edge's side.
struct SpanFaults {
  const char* inverted;
  const char* beforeLeft;
  const char* pastRight;
};
constexpr SpanFaults kLongLeft{"lr:xlri < 0\n", "lr:xli < 0\n",
                               "lr:(xli+xlri) >= XELK_ChunkyWidth\n"};
constexpr SpanFaults kLongRight{"rl:xlri < 0\n", "rl:(xli-xlri) < 0\n",
                                "rl:xli >= XELK_ChunkyWidth\n"};

// Texel index of 16.16 coordinates in a power-of-two map: (row >> (16 - WidthShift)) lands the
// row's integer part WidthShift bits up, i.e. times the width; both masks wrap.
struct PowerOfTwoIndex {
  uint32_t rowShift;
  uint32_t rowMask;
  uint32_t columnMask;

  uint32_t operator()(int32_t row, int32_t column) const {
    return (uint32_t(row >> rowShift) & rowMask) + ((uint32_t(column) >> 16) & columnMask);
  }
};

// The same for a 256 × 256 map, with its shift and masks as constants: row bits 16-23 to 8-15,
// column bits 16-23 to 0-7.
struct Map256Index {
  uint32_t operator()(int32_t row, int32_t column) const {
    return ((uint32_t(row) >> 8) & 0xFF00u) | ((uint32_t(column) >> 16) & 0xFFu);
  }
};

// One span, left to right from its leftmost pixel. Everything the loop reads is a value of its
// own: the byte stores could alias anything reached through a pointer and force it to be
// reloaded per pixel.
template <class Index>
[[gnu::always_inline]] inline void paintTexels(uint8_t* p, int32_t count, int32_t u, int32_t v,
                                               int32_t du, int32_t dv, const uint8_t* texels,
                                               Index index) {
  for (; count > 0; --count) {
    *p++ = texels[index(u, v)];
    u = wrapAdd(u, du);
    v = wrapAdd(v, dv);
  }
}

// The face's rows: the walk's edges, the texture row and column down the long edge, the span
// started at its long-edge end pixel, prestepped past the long edge, and painted from its
// leftmost pixel (the values there are exact: the steps are whole numbers modulo 2^32).
template <bool LongIsLeft, class Index>
void paintFace(FloatEdgeWalk<kEdgeRules>& walk, FloatEdge longU, FloatEdge longV, int32_t dudx,
               int32_t dvdx, const uint8_t* texels, Index index) {
  const SpanFaults& faults = LongIsLeft ? kLongLeft : kLongRight;
  uint8_t* const buffer = XELK_Chunky8;
  const int32_t width = XELK_ChunkyWidth;
  // A faulty row abandons the face in every band; the band that owns the row reports it.
  const BandRows band = paintedRows();
  walk.walkSided<LongIsLeft>([&](const FloatRow& row) {
    if (row.y >= band.end) return false;
    const char* fault = row.right < row.left ? faults.inverted
                        : row.left < 0       ? faults.beforeLeft
                        : row.right >= width ? faults.pastRight
                                             : nullptr;
    if (fault != nullptr) {
      if (band.contains(row.y)) std::fputs(fault, stdout);
      return false;
    }
    if (row.y >= band.first) {
      const int64_t prestep = row.prestep;
      int32_t u = wrapAdd(longU.at, static_cast<int32_t>((prestep * dudx) >> 16));
      int32_t v = wrapAdd(longV.at, static_cast<int32_t>((prestep * dvdx) >> 16));
      const int32_t count = row.right - row.left + 1;
      if constexpr (!LongIsLeft) {
        u = wrapSub(u, wrapMul(count - 1, dudx));
        v = wrapSub(v, wrapMul(count - 1, dvdx));
      }
      paintTexels(buffer + ptrdiff_t{row.y} * width + row.left, count, u, v, dudx, dvdx, texels,
                  index);
    }
    longU.next();
    longV.next();
    return true;
  });
}

}  // namespace

// Aligned to a cache line, so that where the linker puts it does not move its pixel loop across
// the processor's fetch blocks: placed 16 bytes apart, the same code drew 32-pixel cells 10 to
// 18 % slower.
[[gnu::flatten, gnu::aligned(64)]] void XELK_CLUT8TxtFace_exp(Face* face) {
  const Map* map = static_cast<const ObjectEntity*>(face->Owner)->TxtMap;
  if (!hasPowerOfTwoSides(map)) return;
  const SortedCorners c = sortByScreenY(*face);
  const PlaneGradients plane = PlaneGradients::of(c);
  if (plane.d == 0.0f) return;
  std::optional<FloatEdgeWalk<kEdgeRules>> walk = FloatEdgeWalk<kEdgeRules>::setUp(c);
  if (!walk) return;

  const float u0 = c.v0->TexRow, u1 = c.v1->TexRow, u2 = c.v2->TexRow;
  const float v0 = c.v0->TexCol, v1 = c.v1->TexCol, v2 = c.v2->TexCol;
  const FloatEdge longU = prestepped<kEdgeRules>(plane.y0, u0, plane.perRow(u0, u2));
  const FloatEdge longV = prestepped<kEdgeRules>(plane.y0, v0, plane.perRow(v0, v2));
  const int32_t dudx = fixedFromFloat<kEdgeRules>(plane.perPixel(u0, u1, u2));
  const int32_t dvdx = fixedFromFloat<kEdgeRules>(plane.perPixel(v0, v1, v2));
  const auto* texels = static_cast<const uint8_t*>(map->Pixels);
  const auto paint = [&](auto index) {
    if (walk->longIsLeft()) {
      paintFace<true>(*walk, longU, longV, dudx, dvdx, texels, index);
    } else {
      paintFace<false>(*walk, longU, longV, dudx, dvdx, texels, index);
    }
  };
  if (map->WidthShift == 8 && map->HeightMask == 255) {
    paint(Map256Index{});
  } else {
    paint(
        PowerOfTwoIndex{16 - map->WidthShift, map->HeightMask << map->WidthShift, map->WidthMask});
  }
}

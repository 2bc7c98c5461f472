// The rows of XELK_CLUT8TxtFace_exp: its float edge walk, the texture row and column stepped
// down the long edge and every span prestepped to its first pixel, painted by a span loop the
// caller gives. The scalar loops paint textures of any power-of-two size; faces with 256 × 256
// maps go to a loop of their own on the AVX-512 path (TxtExp256Face).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "numeric/fixed_point.h"
#include "raster/core/float_edges.h"
#include "raster/core/plane_gradients.h"
#include "raster/core/vertex_sort.h"
#include "scene/band_rows.h"
#include "scene/render_state.h"
#include "xelk/mesh.h"

constexpr FloatEdgeRules kTxtExpEdgeRules{FixedRounding::Truncate, SpanRightEnd::Ceil};

// The lines printed when a span is inverted or leaves the buffer, by the long edge's side.
struct TxtExpSpanFaults {
  const char* inverted;
  const char* beforeLeft;
  const char* pastRight;
};
constexpr TxtExpSpanFaults kTxtExpLongLeft{"lr:xlri < 0\n", "lr:xli < 0\n",
                                           "lr:(xli+xlri) >= XELK_ChunkyWidth\n"};
constexpr TxtExpSpanFaults kTxtExpLongRight{"rl:xlri < 0\n", "rl:(xli-xlri) < 0\n",
                                            "rl:xli >= XELK_ChunkyWidth\n"};

using TxtExpWalk = FloatEdgeWalk<kTxtExpEdgeRules>;

// The rows of the walk, each span started at its long-edge end pixel, prestepped past the long
// edge, and handed to paintSpan(first, count, u, v) from its leftmost pixel (the values there are
// exact: the steps are whole numbers modulo 2^32); u and v are the texture row and column, longU
// and longV theirs where the first row meets the long edge and their steps down it, dudx and
// dvdx their steps from pixel to pixel. A faulty row abandons the face in every band; the band
// that owns the row reports it.
template <bool LongIsLeft, class PaintSpan>
[[gnu::always_inline]] inline void paintTxtExpRows(TxtExpWalk& walk, FloatEdge longU,
                                                   FloatEdge longV, int32_t dudx, int32_t dvdx,
                                                   PaintSpan&& paintSpan) {
  const TxtExpSpanFaults& faults = LongIsLeft ? kTxtExpLongLeft : kTxtExpLongRight;
  uint8_t* const buffer = XELK_Chunky8;
  const int32_t width = XELK_ChunkyWidth;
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
      paintSpan(buffer + ptrdiff_t{row.y} * width + row.left, count, u, v);
    }
    longU.next();
    longV.next();
    return true;
  });
}

// The face's set-up: the walk and the texture gradients from the plane through its corners,
// handed to paintRows(walk, longU, longV, dudx, dvdx) as paintTxtExpRows takes them; nothing for
// a face without area or height. Inlined by the flattened members that call it; marked
// always_inline, it left the scalar member's walk in memory, 8-pixel cells 15 % slower.
template <class PaintRows>
inline void setUpTxtExpFace(const SortedCorners& c, PaintRows&& paintRows) {
  const PlaneGradients plane = PlaneGradients::of(c);
  if (plane.d == 0.0f) return;
  std::optional<TxtExpWalk> walk = TxtExpWalk::setUp(c);
  if (!walk) return;
  const float u0 = c.v0->TexRow, u1 = c.v1->TexRow, u2 = c.v2->TexRow;
  const float v0 = c.v0->TexCol, v1 = c.v1->TexCol, v2 = c.v2->TexCol;
  const FloatEdge longU = prestepped<kTxtExpEdgeRules>(plane.y0, u0, plane.perRow(u0, u2));
  const FloatEdge longV = prestepped<kTxtExpEdgeRules>(plane.y0, v0, plane.perRow(v0, v2));
  const int32_t dudx = fixedFromFloat<kTxtExpEdgeRules>(plane.perPixel(u0, u1, u2));
  const int32_t dvdx = fixedFromFloat<kTxtExpEdgeRules>(plane.perPixel(v0, v1, v2));
  paintRows(*walk, longU, longV, dudx, dvdx);
}

// Draws a face with a 256 × 256 map as the scalar loops of XELK_CLUT8TxtFace_exp draw it, its
// set-up and rows compiled together, from its corners sorted by screen y (top, middle, bottom).
// Defined in txt_exp_vector_rows.h.
template <class L>
struct TxtExp256Face {
  static void draw(const Vertex* top, const Vertex* middle, const Vertex* bottom,
                   const uint8_t* texels);
};

// What an edge walk hands the painter of a member: one span per row, given from its long-edge
// end. Affine and perspective painters of every family satisfy SpanPainter, so one walk drives
// them all.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "numeric/fixed_point.h"
#include "raster/core/float_edges.h"
#include "raster/core/integer_edges.h"
#include "scene/band_rows.h"

template <class Pixel>
struct Span {
  Pixel* first;     // the pixel at the span's long-edge end
  ptrdiff_t step;   // +1 towards the other end when the long edge is left, else -1
  int32_t count;    // pixels, above 0
  int32_t prestep;  // 16.16 distance from the long edge's x to first's column (integer walk: 0)
};

// paint draws a span with the row's attributes; nextRow steps them down the long edge, once per
// row whether or not the row had a span.
template <class P>
concept SpanPainter = requires(P& painter, const Span<typename P::Pixel>& span) {
  { painter.longIsLeft } -> std::convertible_to<bool>;
  painter.paint(span);
  painter.nextRow();
};

// The integer edge walk painting every row of the thread's band. Opaque faces fill left ..
// right; transparent ones (SharedEdgesOnce) left .. right - 1 and stop before the last row, so
// the pixels on an edge shared by two transparent faces are blended once. The row loop is
// instantiated for each side of the long edge, so that it picks neither edge nor direction at
// run time.
template <bool SharedEdgesOnce, SpanPainter P>
void paintIntegerFace(const IntegerEdges& e, P& painter, typename P::Pixel* buffer,
                      ptrdiff_t stride) {
  const BandRows band = paintedRows();
  const auto walk = [&](auto longIsLeft) {
    constexpr ptrdiff_t kStep = longIsLeft ? 1 : -1;
    walkIntegerRows<SharedEdgesOnce, longIsLeft ? LongEdge::Left : LongEdge::Right>(
        e, longIsLeft,
        [&](int32_t y, int32_t left, int32_t right) {
          const int32_t count = wrapSub(right, left) + (SharedEdgesOnce ? 0 : 1);
          if (count > 0 && band.contains(y)) {
            const int32_t first = longIsLeft ? left : left + count - 1;
            painter.paint({buffer + y * stride + first, kStep, count, 0});
          }
          painter.nextRow();
        },
        band.end);
  };
  if (painter.longIsLeft) {
    walk(std::true_type{});
  } else {
    walk(std::false_type{});
  }
}

// A painter that can pass over rows at once, leaving its attributes as that many nextRow()
// calls leave them.
template <class P>
concept RowSkippingPainter = SpanPainter<P> && requires(P& painter, int32_t rows) {
  painter.skipRows(rows);
};

// The float edge walk painting every row of the thread's band: each span from its long-edge
// end, with the distance from the long edge to that pixel for the painter's horizontal prestep.
// A painter that can skip rows starts at the band's first row; the others are stepped over the
// rows above it. LongIsLeft is a bool, or a std::bool_constant when the side is fixed while
// compiling: then the walk's row loop is the one made for that side.
template <FloatEdgeRules R, SpanPainter P, class LongIsLeft>
void paintFloatRows(FloatEdgeWalk<R>& walk, P& painter, typename P::Pixel* buffer, ptrdiff_t stride,
                    LongIsLeft longIsLeft) {
  const ptrdiff_t step = longIsLeft ? 1 : -1;
  const BandRows band = paintedRows();
  if constexpr (RowSkippingPainter<P>) painter.skipRows(walk.startAt(band.first));
  auto paintRow = [&](const FloatRow& row) {
    if (row.y >= band.end) return false;
    const int32_t count = wrapSub(row.right, row.left) + 1;
    if (count > 0 && row.y >= band.first) {
      const int32_t first = longIsLeft ? row.left : row.right;
      painter.paint({buffer + row.y * stride + first, step, count, row.prestep});
    }
    painter.nextRow();
    return true;
  };
  if constexpr (std::is_same_v<LongIsLeft, bool>) {
    walk.walk(paintRow);
  } else {
    walk.template walkSided<LongIsLeft::value>(paintRow);
  }
}

template <FloatEdgeRules R, SpanPainter P>
void paintFloatFace(FloatEdgeWalk<R>& walk, P& painter, typename P::Pixel* buffer,
                    ptrdiff_t stride) {
  paintFloatRows(walk, painter, buffer, stride, walk.longIsLeft());
}

// The same with the row loop made for each side of the long edge, the walk inlined into it, and
// the walk and the painter copied so that no call reaches them and their values stay in
// registers: for painters of short spans, where the row's own work is a large share of it. The
// walk and the painter are left as they were.
template <FloatEdgeRules R, SpanPainter P>
[[gnu::flatten]] void paintFloatFaceBySide(const FloatEdgeWalk<R>& walk, const P& painter,
                                           typename P::Pixel* buffer, ptrdiff_t stride) {
  FloatEdgeWalk<R> rows = walk;
  P spans = painter;
  if (walk.longIsLeft()) {
    paintFloatRows(rows, spans, buffer, stride, std::true_type{});
  } else {
    paintFloatRows(rows, spans, buffer, stride, std::false_type{});
  }
}

// The integer edges of a CLUT8 face: corners sorted by screen y, truncated to whole pixels, and
// the rows between them walked along the long edge (top to bottom corner) and the two short
// edges. Every member built from effect stages walks its face this way.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "pipeline/float_to_int.h"
#include "raster/clut8/wrap32.h"
#include "xelk/mesh.h"

// The corners of a face, top (V0), middle (V1) and bottom (V2) by ScreenY. Three compares as a
// small sorting network; equal values keep their order.
struct SortedCorners {
  const Vertex* v0;
  const Vertex* v1;
  const Vertex* v2;
};

inline SortedCorners sortByScreenY(const Face& face) {
  const Vertex* a = face.Vert[0];
  const Vertex* b = face.Vert[1];
  const Vertex* c = face.Vert[2];
  if (a->ScreenY > b->ScreenY) std::swap(a, b);
  if (b->ScreenY > c->ScreenY) {
    std::swap(b, c);
    if (a->ScreenY > b->ScreenY) std::swap(a, b);
  }
  return {a, b, c};
}

struct IntegerEdges {
  int32_t x0, y0, x1, y1, x2, y2;
  int32_t height;  // y2 - y0, above 0
  // 16.16 x steps per row. Each truncated quotient gets +1 (1/65536 pixel), so an edge never
  // falls short of its lower corner through truncation.
  int32_t longStep;
  int32_t upperStep;  // 0 when the upper part has no rows
  int32_t lowerStep;  // 0 when the lower part is one row
};

// The edges of a face, or nothing for a face of zero height.
inline std::optional<IntegerEdges> integerEdges(const SortedCorners& c) {
  IntegerEdges e{};
  e.x0 = TruncToInt32(c.v0->ScreenX);
  e.y0 = TruncToInt32(c.v0->ScreenY);
  e.x1 = TruncToInt32(c.v1->ScreenX);
  e.y1 = TruncToInt32(c.v1->ScreenY);
  e.x2 = TruncToInt32(c.v2->ScreenX);
  e.y2 = TruncToInt32(c.v2->ScreenY);
  e.height = wrapSub(e.y2, e.y0);
  if (e.height <= 0) return std::nullopt;
  e.longStep = toFixed16(wrapSub(e.x2, e.x0)) / e.height + 1;
  if (e.y1 != e.y0) e.upperStep = toFixed16(wrapSub(e.x1, e.x0)) / wrapSub(e.y1, e.y0) + 1;
  if (e.y2 != e.y1) e.lowerStep = toFixed16(wrapSub(e.x2, e.x1)) / wrapSub(e.y2, e.y1) + 1;
  return e;
}

// Calls row(y, left, right) for every row of the face, top to bottom: rows y0 .. y1 - 1 on the
// upper short edge, then y1 .. y2 on the lower one, which restarts at x1. Transparent faces stop
// before y2, so a row shared by two faces is blended once. left and right are the edge x
// positions floored to pixels (arithmetic shift); the span convention is the caller's.
template <bool Transparent, class Row>
void walkRows(const IntegerEdges& e, bool longIsLeft, Row&& row) {
  int32_t longX = toFixed16(e.x0);
  int32_t shortX = longX;
  const auto part = [&](int32_t from, int32_t to, int32_t shortStep) {
    for (int32_t y = from; y < to; ++y) {
      const int32_t left = (longIsLeft ? longX : shortX) >> 16;
      const int32_t right = (longIsLeft ? shortX : longX) >> 16;
      row(y, left, right);
      longX = wrapAdd(longX, e.longStep);
      shortX = wrapAdd(shortX, shortStep);
    }
  };
  part(e.y0, e.y1, e.upperStep);
  shortX = toFixed16(e.x1);
  part(e.y1, Transparent ? e.y2 : e.y2 + 1, e.lowerStep);
}

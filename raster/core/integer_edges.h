// The integer edge walk: corners truncated to whole pixels, the rows between them walked along
// the long edge (top to bottom corner) and the two short edges in 16.16 steps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "numeric/fixed_point.h"
#include "raster/core/vertex_sort.h"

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
  e.x0 = truncFloatToInt32(c.v0->ScreenX);
  e.y0 = truncFloatToInt32(c.v0->ScreenY);
  e.x1 = truncFloatToInt32(c.v1->ScreenX);
  e.y1 = truncFloatToInt32(c.v1->ScreenY);
  e.x2 = truncFloatToInt32(c.v2->ScreenX);
  e.y2 = truncFloatToInt32(c.v2->ScreenY);
  e.height = wrapSub(e.y2, e.y0);
  if (e.height <= 0) return std::nullopt;
  e.longStep = toFixed16(wrapSub(e.x2, e.x0)) / e.height + 1;
  if (e.y1 != e.y0) e.upperStep = toFixed16(wrapSub(e.x1, e.x0)) / wrapSub(e.y1, e.y0) + 1;
  if (e.y2 != e.y1) e.lowerStep = toFixed16(wrapSub(e.x2, e.x1)) / wrapSub(e.y2, e.y1) + 1;
  return e;
}

// f: where the middle row falls on the long edge, 16.16. w: the signed 16.16 distance from the
// middle corner to the long edge along that row; negative when the long edge is left, 0 for a
// face of no width.
struct MiddleRow {
  int32_t f;
  int32_t w;
};

inline MiddleRow middleRow(const IntegerEdges& e) {
  const int32_t f = toFixed16(wrapSub(e.y1, e.y0)) / e.height;
  return {f, wrapSub(wrapMul(f, wrapSub(e.x2, e.x0)), toFixed16(wrapSub(e.x1, e.x0)))};
}

// Calls row(y, left, right) for every row of the face, top to bottom: rows y0 .. y1 - 1 on the
// upper short edge, then y1 .. y2 on the lower one, which restarts at x1. With ExcludeLastRow
// the walk stops before y2, so a row shared by two transparent faces is blended once. left and
// right are the edge x positions floored to pixels (arithmetic shift); the span convention is
// the caller's. Rows from stopRow on are not walked: nothing above them depends on them.
// LongIsLeft fixes the long edge's side while compiling, or leaves it to longIsLeft.
enum class LongEdge : uint8_t { AtRunTime, Left, Right };

template <bool ExcludeLastRow, LongEdge Side = LongEdge::AtRunTime, class Row>
void walkIntegerRows(const IntegerEdges& e, bool longIsLeft, Row&& row,
                     int32_t stopRow = std::numeric_limits<int32_t>::max()) {
  if constexpr (Side != LongEdge::AtRunTime) longIsLeft = Side == LongEdge::Left;
  int32_t longX = toFixed16(e.x0);
  int32_t shortX = longX;
  const auto part = [&](int32_t from, int32_t to, int32_t shortStep) {
    for (int32_t y = from; y < std::min(to, stopRow); ++y) {
      const int32_t left = (longIsLeft ? longX : shortX) >> 16;
      const int32_t right = (longIsLeft ? shortX : longX) >> 16;
      row(y, left, right);
      longX = wrapAdd(longX, e.longStep);
      shortX = wrapAdd(shortX, shortStep);
    }
  };
  part(e.y0, e.y1, e.upperStep);
  shortX = toFixed16(e.x1);
  part(e.y1, ExcludeLastRow ? e.y2 : e.y2 + 1, e.lowerStep);
}

// The rows walkIntegerRows gives, in one loop over both parts with the long edge's side a value:
// both short edges are stepped on every row (the lower one started where stepping it up from
// the middle corner's row leaves it, exactly, as 16.16 steps wrap) and each row takes its short
// edge and its left and right by selects. A small face's walk then mispredicts neither its
// side nor where its upper part ends, only where its rows end. Faces whose truncated corners
// are out of order (NaN or wrapped coordinates) take walkIntegerRows.
template <bool ExcludeLastRow, class Row>
[[gnu::always_inline]] inline void walkIntegerRowsBySelects(
    const IntegerEdges& e, bool longIsLeft, Row&& row,
    int32_t stopRow = std::numeric_limits<int32_t>::max()) {
  if (e.y1 < e.y0 || e.y2 < e.y1) {
    walkIntegerRows<ExcludeLastRow>(e, longIsLeft, row, stopRow);
    return;
  }
  int32_t longX = toFixed16(e.x0);
  int32_t upperX = longX;
  int32_t lowerX = wrapSub(toFixed16(e.x1), wrapMul(wrapSub(e.y1, e.y0), e.lowerStep));
  const int32_t end = std::min(ExcludeLastRow ? e.y2 : wrapAdd(e.y2, 1), stopRow);
  for (int32_t y = e.y0; y < end; ++y) {
    const int32_t shortX = y < e.y1 ? upperX : lowerX;
    const int32_t left = (longIsLeft ? longX : shortX) >> 16;
    const int32_t right = (longIsLeft ? shortX : longX) >> 16;
    row(y, left, right);
    longX = wrapAdd(longX, e.longStep);
    upperX = wrapAdd(upperX, e.upperStep);
    lowerX = wrapAdd(lowerX, e.lowerStep);
  }
}

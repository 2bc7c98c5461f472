// The sub-pixel edge walk: corner positions kept as floats, every edge prestepped to the first
// pixel row at or below its upper corner, rows and spans taken by the centres they cover. How
// floats become 16.16 values and where a span ends on the right are the family's rules.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "numeric/fixed_point.h"
#include "raster/core/float_lanes.h"
#include "raster/core/vertex_sort.h"

enum class FixedRounding : uint8_t {
  Truncate,  // toward zero
  Nearest,   // to the nearest 65,536th
};

enum class SpanRightEnd : uint8_t {
  Ceil,   // the first pixel at or right of the right edge is drawn too
  Floor,  // the last pixel at or left of the right edge
};

// Which test tells the long edge's side: its 16.16 step against the upper edge's (the long edge
// is left when its step is less), or the float slopes themselves (the long edge is right when
// its slope is at least the upper edge's). They differ only when the slopes round to one step.
enum class LongEdgeSide : uint8_t {
  ByFixedSteps,
  ByFloatSlopes,
};

struct FloatEdgeRules {
  FixedRounding rounding;
  SpanRightEnd rightEnd;
  LongEdgeSide longSide = LongEdgeSide::ByFixedSteps;
};

// A float in 16.16 by the family's rounding.
template <FloatEdgeRules R>
int32_t fixedFromFloat(float value) {
  if constexpr (R.rounding == FixedRounding::Truncate) {
    return truncToInt32(value * 65536.0f);
  } else {
    return roundToInt32(value * 65536.0f);
  }
}

// The first whole pixel at or after a 16.16 position.
inline int32_t ceilPixel(int32_t x) { return wrapAdd(x, 0xFFFF) >> 16; }

// A quantity stepped down an edge in 16.16: its value at the current row and its step per row.
struct FloatEdge {
  int32_t at;
  int32_t step;

  void next() { at = wrapAdd(at, step); }
  void advance(int32_t rows) { at = wrapAdd(at, wrapMul(step, rows)); }
};

// An edge started at the first pixel row at or below its upper corner (y, start): the corner's
// value plus (ceil(y) - y) times the slope. The long edge's attributes start the same way.
template <FloatEdgeRules R>
FloatEdge prestepped(float y, float start, float slope) {
  return {fixedFromFloat<R>((std::ceil(y) - y) * slope + start), fixedFromFloat<R>(slope)};
}

// One row of a face: its pixels left .. right (inclusive; right < left when it covers none),
// and the 16.16 distance from the long edge's x to the span's long-edge end pixel.
struct FloatRow {
  int32_t y;
  int32_t left;
  int32_t right;
  int32_t prestep;

  constexpr bool operator==(const FloatRow&) const = default;
};

// Rows ceil(y0) .. floor(y2): ceil(y1) - ceil(y0) rows on the upper edge, then the lower edge
// from row ceil(y1), ceil(y2) - ceil(y1) rows and one more when y2 is a whole number. A span's
// left end is the first pixel at or right of the left edge; its right end follows the rules.
template <FloatEdgeRules R>
class FloatEdgeWalk {
 public:
  // The walk of a face, or nothing when it has no height.
  [[gnu::always_inline]] static std::optional<FloatEdgeWalk> setUp(const SortedCorners& c) {
    const float x0 = c.v0->ScreenX, y0 = c.v0->ScreenY;
    const float x1 = c.v1->ScreenX, y1 = c.v1->ScreenY;
    const float x2 = c.v2->ScreenX, y2 = c.v2->ScreenY;
    if (y2 - y0 <= 0.0f) return std::nullopt;
    // The three slopes from one packed division. A flat top has no upper edge: a steep
    // stand-in slope still tells the sides apart.
    const FloatLanes slopes =
        FloatLanes{x1 - x0, x2 - x0, x2 - x1, 0.0f} / FloatLanes{y1 - y0, y2 - y0, y2 - y1, 1.0f};
    const float upperSlope = y1 != y0 ? slopes[0] : (x1 >= x0 ? 32767.0f : -32767.0f);
    const float longSlope = slopes[1];
    FloatEdgeWalk w;
    w.long_ = prestepped<R>(y0, x0, longSlope);
    w.short_ = prestepped<R>(y0, x0, upperSlope);
    w.lower_ = prestepped<R>(y1, x1, y2 != y1 ? slopes[2] : 0.0f);
    w.longIsLeft_ = R.longSide == LongEdgeSide::ByFixedSteps ? w.long_.step < w.short_.step
                                                              : !(longSlope >= upperSlope);
    w.top_ = truncToInt32(std::ceil(y0));
    w.middle_ = truncToInt32(std::ceil(y1));
    w.lowerRows_ = truncToInt32(std::ceil(y2)) - w.middle_ + (std::ceil(y2) == y2 ? 1 : 0);
    return w;
  }

  bool longIsLeft() const { return longIsLeft_; }

  // Moves the walk down to row `first` when that lies below its top row, the edges where
  // stepping them row by row leaves them (16.16 steps wrap, so k steps add k times the step);
  // returns how many rows it passed over. A walk whose rows are out of order is left as it is.
  int32_t startAt(int32_t first) {
    const int64_t upperRows = int64_t{middle_} - top_;
    if (first <= top_ || upperRows < 0 || lowerRows_ < 0) return 0;
    const int64_t wanted = int64_t{first} - top_;
    const auto inUpper = static_cast<int32_t>(std::min(wanted, upperRows));
    const auto inLower = static_cast<int32_t>(std::min<int64_t>(wanted - inUpper, lowerRows_));
    long_.advance(inUpper + inLower);
    short_.advance(inUpper);
    lower_.advance(inLower);
    top_ += inUpper + inLower;  // past the middle row when it went into the lower part
    middle_ += inLower;
    lowerRows_ -= inLower;
    return inUpper + inLower;
  }

  // Calls row(const FloatRow&) top to bottom while it returns true; false abandons the face.
  template <class Row>
  void walk(Row&& row) {
    walkParts<EdgeSide::AtRunTime>(row);
  }

  // The same for a walk whose long edge is known to be on the left (LongIsLeft == longIsLeft()):
  // the row loop then picks no edge at run time.
  template <bool LongIsLeft, class Row>
  void walkSided(Row&& row) {
    walkParts<LongIsLeft ? EdgeSide::Left : EdgeSide::Right>(row);
  }

 private:
  enum class EdgeSide : uint8_t { AtRunTime, Left, Right };

  template <EdgeSide Long, class Row>
  void walkParts(Row& row) {
    if (part<Long>(top_, middle_ - top_, row)) {
      short_ = lower_;
      part<Long>(middle_, lowerRows_, row);
    }
  }

  template <EdgeSide Long, class Row>
  bool part(int32_t firstRow, int32_t rows, Row& row) {
    const bool longIsLeft = Long == EdgeSide::AtRunTime ? longIsLeft_ : Long == EdgeSide::Left;
    for (int32_t y = firstRow; y < firstRow + rows; ++y) {
      // Chosen by value, so that both edges stay in registers.
      const int32_t leftAt = longIsLeft ? long_.at : short_.at;
      const int32_t rightAt = longIsLeft ? short_.at : long_.at;
      const int32_t left = ceilPixel(leftAt);
      const int32_t right = R.rightEnd == SpanRightEnd::Ceil ? ceilPixel(rightAt) : rightAt >> 16;
      const int32_t longEnd = longIsLeft ? left : right;
      if (!row(FloatRow{y, left, right, wrapSub(toFixed16(longEnd), long_.at)})) return false;
      long_.next();
      short_.next();
    }
    return true;
  }

  FloatEdge long_{};
  FloatEdge short_{};
  FloatEdge lower_{};  // the lower short edge, started below the middle corner
  bool longIsLeft_ = false;
  int32_t top_ = 0;
  int32_t middle_ = 0;
  int32_t lowerRows_ = 0;
};

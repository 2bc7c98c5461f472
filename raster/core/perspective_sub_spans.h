// The perspective span: 1/z and the texture coordinates divided by z change linearly across the
// screen, so a span is cut into sub-spans of 2^n pixels, the coordinates divided out exactly at
// each sub-span's far end and stepped linearly in between.
#pragma once

#include <cstdint>

#include "numeric/fixed_point.h"
#include "raster/core/interpolants.h"

// Perspective members divide once every 2^n pixels; n is kept where 2^n and the per-pixel
// increments (difference >> n) stay meaningful in 32 bits.
inline constexpr uint32_t kMaxPrsShift = 16;

// 1/z and the texture row and column divided by z (scaled to 16.16).
struct PerspectivePoint {
  float q;
  float u;
  float v;

  PerspectivePoint& operator+=(const PerspectivePoint& d) {
    q += d.q;
    u += d.u;
    v += d.v;
    return *this;
  }
};

// Draws a span of count pixels from its first pixel, where the perspective quantities are p.
// divide(p, values) writes the set's perspective interpolants at a point. For each sub-span p
// takes one subSpanStep, the increments of the perspective interpolants become the distance from
// where they stand to their exact values there, shifted down by n, and paint(pixels, increments)
// draws the sub-span, stepping `values`: the member's hook, where a mip member also picks the
// level for the sub-span. The coordinates carry on from where paint leaves them; the last,
// shorter sub-span keeps the increments of a full one. The next sub-span's division is made
// before this one is painted (it reads nothing painting changes), so that its latency passes
// while the sub-span is painted; the divisions and their order are those of one at a time.
template <InterpolantSet S, class Divide, class Paint>
inline void paintSubSpans(int32_t count, uint32_t shift, PerspectivePoint p,
                          const PerspectivePoint& subSpanStep, InterpolantValues<S>& values,
                          InterpolantValues<S>& increments, Divide&& divide, Paint&& paint) {
  divide(p, values);
  if (count <= 0) return;
  const int32_t subSpan = int32_t{1} << shift;
  p += subSpanStep;
  InterpolantValues<S> end{};
  divide(p, end);
  for (int32_t remaining = count;; remaining -= subSpan) {
    forEachInterpolant<S>([&](auto a) {
      if constexpr (S::perspective(a)) increments[a] = wrapSub(end[a], values[a]) >> shift;
    });
    if (remaining <= subSpan) {
      paint(remaining, increments);
      return;
    }
    p += subSpanStep;
    divide(p, end);
    paint(subSpan, increments);
  }
}

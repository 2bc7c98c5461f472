// The Kochanek–Bartels spline written out on its own, in double precision, to check the
// engine's single-precision evaluation against: the cubic Hermite form with the
// tension/continuity/bias tangents, adjusted for uneven key spacing. A missing neighbour key is
// taken as the reflection of the far key, at the same spacing.
#pragma once

#include <cmath>
#include <optional>

namespace xelk::test {

struct ReferenceKey {
  double frame;
  double value;
  double tension = 0, continuity = 0, bias = 0;
};

struct ReferencePoint {
  double value;
  double scale;  // the size of the terms that made it, for a rounding tolerance
};

// The value at fraction t of the segment s → n, with p before s and q after n where they exist.
inline ReferencePoint kochanekBartels(std::optional<ReferenceKey> p, const ReferenceKey& s,
                                      const ReferenceKey& n, std::optional<ReferenceKey> q, double t) {
  const double span = n.frame - s.frame;
  if (!p) p = ReferenceKey{s.frame - span, s.value - (n.value - s.value)};
  if (!q) q = ReferenceKey{n.frame + span, n.value + (n.value - s.value)};

  // Tangents at s (leaving) and at n (arriving), each the weighted mean of the chords on either
  // side, then stretched to the segment's share of the spacing around the key.
  const double leaving =
      0.5 * (1 - s.tension) * (1 + s.continuity) * (1 + s.bias) * (s.value - p->value) +
      0.5 * (1 - s.tension) * (1 - s.continuity) * (1 - s.bias) * (n.value - s.value);
  const double arriving =
      0.5 * (1 - n.tension) * (1 - n.continuity) * (1 + n.bias) * (n.value - s.value) +
      0.5 * (1 - n.tension) * (1 + n.continuity) * (1 - n.bias) * (q->value - n.value);
  const double m0 = leaving * 2 * span / (n.frame - p->frame);
  const double m1 = arriving * 2 * span / (q->frame - s.frame);

  const double t2 = t * t, t3 = t2 * t;
  const double h00 = 2 * t3 - 3 * t2 + 1;
  const double h10 = t3 - 2 * t2 + t;
  const double h01 = -2 * t3 + 3 * t2;
  const double h11 = t3 - t2;
  const double value = h00 * s.value + h01 * n.value + h10 * m0 + h11 * m1;
  const double scale = std::fabs(p->value) + std::fabs(s.value) + std::fabs(n.value) +
                       std::fabs(q->value) + std::fabs(m0) + std::fabs(m1);
  return {value, scale};
}

}  // namespace xelk::test

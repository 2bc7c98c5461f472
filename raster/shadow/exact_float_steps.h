// Repeated float additions w, w + s, (w + s) + s, ... rounded to nearest: while the sums stay
// within the binade of w (the magnitudes from the power of two at or below |w| to the next one),
// every addition adds the same amount d, the step rounded to the binade's spacing, unless the
// step lies exactly half-way between two multiples of that spacing (then the parity of each sum
// decides). Within such a stretch the k-th sum is w + k × d, and the product and the sum are
// exact, so its values can be computed in any order.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

struct ExactSteps {
  float perStep;  // d
  int32_t steps;  // how many additions from w each add exactly d (0: none known to)
};

inline ExactSteps exactStepsFrom(float w, float s) {
  constexpr ExactSteps kNone{0.0f, 0};
  const float next = w + s;
  const uint32_t wBits = std::bit_cast<uint32_t>(w);
  const uint32_t nextBits = std::bit_cast<uint32_t>(next);
  const uint32_t exponent = wBits >> 23 & 0xFF;
  // w finite and normal, half its spacing normal too, and the sum of the same sign.
  if (exponent < 25 || exponent == 0xFF || ((wBits ^ nextBits) >> 31) != 0) return kNone;
  // Magnitudes as bit patterns: linear in units of the spacing within the binade.
  const auto at = static_cast<int32_t>(wBits & 0x7FFFFFFF);
  const auto to = static_cast<int32_t>(nextBits & 0x7FFFFFFF);
  const int32_t low = at & ~0x7FFFFF;   // the binade's power of two
  const int32_t high = low + 0x800000;  // the next one
  // A sum strictly inside the binade was rounded to its spacing, so the step rounded to it is
  // d = next - w (exact: both lie in one binade), at most half a spacing from s.
  if (to <= low || to >= high) return kNone;
  const float d = next - w;
  const float halfSpacing = std::bit_cast<float>((exponent - 24) << 23);
  if (std::fabs(s - d) == halfSpacing) return kNone;
  // The sums w + k d whose magnitude keeps at least one spacing from both powers of two: there
  // the exact sum of the previous one and s lies less than half a spacing from it.
  const int32_t units = to - at;
  int32_t steps = std::numeric_limits<int32_t>::max();
  if (units > 0) {
    steps = (high - 1 - at) / units;
  } else if (units < 0) {
    steps = (at - low - 1) / -units;
  }
  return {d, steps};
}

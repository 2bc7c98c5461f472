/*
 * Checks exactStepsFrom, which tells how many times a float step can be added to a start value
 * with each addition changing it by the same amount. A table pins the step counts at chosen edges.
 * Seeded random pairs then replay the additions and compare them with one multiplication.
 */
#include "raster/shadow/exact_float_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

// Expected when adding the step leaves the value unchanged, so no number of additions can reach
// another binade.
constexpr int32_t kUnbounded = std::numeric_limits<int32_t>::max();

struct StepsCase {
  const char* what;
  float w, s;
  int32_t steps;
};

TEST(ExactFloatSteps, StretchesEndOneSpacingBeforeTheBinadeAndNeverStartOnATie) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // From 1.0, 1023 steps of 2^-10 end at 2 - 2^-10; one more would reach 2.0, where the float
  // spacing doubles. A step of 2^-24 is half the spacing at 1.0, so rounding to even makes the
  // amount added depend on the last bit, and 0 is expected.
  const StepsCase cases[] = {
      {"up to 2 - 2^-10", 1.0f, 0x1p-10f, 1023},
      {"down to 1 + 2^-10", 2.0f - 0x1p-10f, -0x1p-10f, 1022},
      {"negative values grow in magnitude", -1.0f, -0x1p-10f, 1023},
      {"a step rounded down to the spacing", 1.0f, 0x1p-10f + 0x1p-30f, 1023},
      {"a step below half the spacing adds nothing", 1.5f, 0x1p-25f, kUnbounded},
      {"no step", 3.0f, 0.0f, kUnbounded},
      {"a step of half the spacing", 1.0f, 0x1p-24f, 0},
      {"three halves of the spacing", 1.0f, 3 * 0x1p-24f, 0},
      {"the next sum in the next binade", 2.0f - 0x1p-23f, 0x1p-23f, 0},
      {"the sign changes", 0.5f, -1.0f, 0},
      {"a subnormal value", 0x1p-140f, 0x1p-149f, 0},
      {"half the spacing subnormal", 0x1p-110f, 0x1p-120f, 0},
      {"not a number", nan, 1.0f, 0},
      {"a step that is not a number", 1.0f, nan, 0},
      {"an infinite step", 1.0f, inf, 0},
  };
  for (const StepsCase& c : cases) {
    const ExactSteps exact = exactStepsFrom(c.w, c.s);
    EXPECT_EQ(exact.steps, c.steps) << c.what;
    // With zero steps perStep is left unchecked; for the NaN rows an equality could never hold.
    if (exact.steps > 0) {
      EXPECT_EQ(exact.perStep, (c.w + c.s) - c.w) << c.what;
    }
  }
}

// Every sum the helper vouches for is the one the additions give, over random values and steps
// of every size relative to them.
TEST(ExactFloatSteps, VouchedSumsAreThoseOfTheAdditions) {
  std::mt19937 random(5);
  for (int i = 0; i < 5000; ++i) {
    const float w =
        std::ldexp(1.0f + float(random() % 100000) / 100000.0f, int(random() % 60) - 30) *
        (random() % 2 ? 1.0f : -1.0f);
    // The factor spans -1.5 to just under 1.5, so steps grow or shrink w, and the largest change
    // its sign.
    const float s = std::ldexp(w, -int(random() % 26)) * (float(random() % 3000) / 1000.0f - 1.5f);
    const ExactSteps exact = exactStepsFrom(w, s);
    float sum = w;
    // The cap keeps unbounded results finite to test, and k stays small enough to convert to float
    // exactly.
    for (int32_t k = 1; k <= std::min(exact.steps, 50000); ++k) {
      sum += s;
      ASSERT_EQ(sum, w + static_cast<float>(k) * exact.perStep) << w << " + " << k << " x " << s;
    }
  }
}

}  // namespace

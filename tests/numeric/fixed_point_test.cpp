/*
 * Checks 32-bit integer arithmetic that wraps and conversions from floating point that saturate
 * instead. Hand-picked cases fix the results at the limits, at halfway values and for NaN. Two
 * random sweeps then compare the float truncation with the double one, and the rounding with the
 * standard library's, so the first sweep relies on the double truncation that the table checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "numeric/fixed_point.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(FixedPoint, ArithmeticWrapsAtThirtyTwoBits) {
  EXPECT_EQ(wrapAdd(kMax, 1), kMin);
  EXPECT_EQ(wrapSub(kMin, 1), kMax);
  // The product is 2^32, whose low 32 bits are all 0. In the next line -0x123450000 loses 2^32 in
  // the same way and leaves -0x23450000.
  EXPECT_EQ(wrapMul(0x10000, 0x10000), 0);
  EXPECT_EQ(wrapMul(0x12345, -0x10000), -0x23450000);
  // The negation of the lowest value does not fit in 32 bits and wraps back to itself.
  EXPECT_EQ(wrapNeg(kMin), kMin);
  EXPECT_EQ(toFixed16(-1), -0x10000);
  EXPECT_EQ(toFixed16(0x8000), kMin);
}

struct ConversionCase {
  double value;
  int32_t truncated;
  int32_t rounded;
};

TEST(FixedPoint, ConversionsTruncateOrRoundToNearestEvenAndSaturate) {
  const double nan = std::nan("");
  const ConversionCase cases[] = {
      {1.75, 1, 2},
      {-1.75, -1, -2},
      {2.5, 2, 2},  // halfway: to the even neighbour
      {3.5, 3, 4},
      {-2.5, -2, -2},
      {0.4999999, 0, 0},
      {2147483647.4, kMax, kMax},
      {2147483647.5, kMax, kMax},
      {1e12, kMax, kMax},
      {-2147483648.4, kMin, kMin},
      {-2147483648.9, kMin, kMin},
      {-1e12, kMin, kMin},
      {nan, kMin, kMin},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(truncToInt32(c.value), c.truncated) << c.value;
    EXPECT_EQ(roundToInt32(c.value), c.rounded) << c.value;
  }
}

// A float truncates by truncFloatToInt32 as the same value does as a double: at and beside the range's ends, for
// infinities, NaN and zeros, and on floats of every size.
TEST(FixedPoint, FloatsTruncateAsTheirDoubles) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> values{2147483648.0f, -2147483648.0f, inf, -inf, std::nanf(""), 0.0f, -0.0f,
                            0.99999994f, -0.99999994f, 1.5f, -1.5f};
  // Adds the neighbours of both ends: around 2^31 these are 2147483520, which still fits, and
  // 2147483904, which has to saturate.
  for (const float end : {2147483648.0f, -2147483648.0f}) {
    values.push_back(std::nextafter(end, 0.0f));
    values.push_back(std::nextafter(end, 2 * end));
  }
  std::mt19937 random(2026);
  // Exponents up to 34 pass the 32-bit range, so the sweep covers saturation as well as fractions
  // far below 1.
  std::uniform_real_distribution<float> exponent(-30.0f, 34.0f);
  for (int i = 0; i < 200000; ++i) {
    const float magnitude = std::pow(2.0f, exponent(random)) * (1.0f + float(random() % 997) / 997);
    values.push_back(random() % 2 ? magnitude : -magnitude);
  }
  for (const float value : values) {
    ASSERT_EQ(truncFloatToInt32(value), truncToInt32(double(value))) << value;
  }
}

// The rounding against std::nearbyint on values of every size in range: whole, halfway, just
// beside halfway, and floats times 65,536 as the 16.16 conversions give them.
TEST(FixedPoint, RoundingMatchesTheLibraryRounding) {
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> exponent(-30.0, 31.0);
  for (int i = 0; i < 200000; ++i) {
    const double magnitude = std::pow(2.0, exponent(random));
    const double base = random() % 2 ? magnitude : -magnitude;
    const double halfway = std::floor(base) + 0.5;
    // Multiplying by a power of two is exact here, so the value keeps the few significant bits of
    // a float.
    const float asFloat = float(base) * 65536.0f;
    for (double value : {base, std::floor(base), halfway, std::nextafter(halfway, 0.0),
                         std::nextafter(halfway, 2 * halfway), double(asFloat)}) {
      // Casting a double outside the range to int32_t is undefined, so the expected value could
      // not be formed there.
      if (std::fabs(value) >= 2147483647.0) continue;
      ASSERT_EQ(roundToInt32(value), int32_t(std::nearbyint(value))) << value;
    }
  }
  EXPECT_EQ(roundToInt32(-0.0), 0);
  EXPECT_EQ(roundToInt32(-0.5), 0);
  EXPECT_EQ(roundToInt32(2147483646.5), 2147483646);
  // The loop skips this value. It is halfway, and its even neighbour is the lowest integer itself.
  EXPECT_EQ(roundToInt32(-2147483647.5), -2147483648);
}

}  // namespace

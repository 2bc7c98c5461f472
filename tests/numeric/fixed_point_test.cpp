#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/fixed_point.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(FixedPoint, ArithmeticWrapsAtThirtyTwoBits) {
  EXPECT_EQ(wrapAdd(kMax, 1), kMin);
  EXPECT_EQ(wrapSub(kMin, 1), kMax);
  EXPECT_EQ(wrapMul(0x10000, 0x10000), 0);
  EXPECT_EQ(wrapMul(0x12345, -0x10000), -0x23450000);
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

}  // namespace

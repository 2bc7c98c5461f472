// Integer quotients through doubles against the integer division, and the integer edge set-up
// that uses them against its plain divisions. Faults would show at exact multiples (a
// reciprocal that rounds down truncates k to k - 1), at the ends of the 32-bit range and with
// large divisors, so those are taken on purpose beside random values.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "numeric/fixed_point.h"
#include "raster/core/exact_quotients.h"
#include "raster/core/integer_edges.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Numerators that test a divisor d: the range's ends, 0, ±1, and multiples of d and their
// neighbours.
std::vector<int32_t> numeratorsFor(int32_t d, std::mt19937& random) {
  std::vector<int32_t> n{kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
  std::uniform_int_distribution<int64_t> multiple(kMin / d, kMax / d);
  for (int i = 0; i < 16; ++i) {
    const int64_t k = multiple(random) * int64_t{d};
    for (int64_t m : {k - 1, k, k + 1}) {
      if (m >= kMin && m <= kMax) n.push_back(int32_t(m));
    }
    n.push_back(int32_t(random()));
  }
  return n;
}

std::vector<int32_t> divisors(std::mt19937& random) {
  std::vector<int32_t> d;
  for (int32_t small = 1; small <= 2048; ++small) d.push_back(small);
  for (int32_t power = 2048; power > 0 && power < kMax / 2; power *= 2) {
    d.insert(d.end(), {power - 1, power, power + 1});
  }
  d.insert(d.end(), {kMax - 1, kMax});
  std::uniform_int_distribution<int32_t> bits(11, 30);
  for (int i = 0; i < 2000; ++i) d.push_back(int32_t(1 + random() % (uint32_t{1} << bits(random))));
  return d;
}

TEST(ExactQuotients, EqualTheIntegerDivision) {
  std::mt19937 random(22);
  for (int32_t d : divisors(random)) {
    const ExactReciprocal reciprocal(d);
    for (int32_t n : numeratorsFor(d, random)) {
      ASSERT_EQ(reciprocal.quotient(n), n / d) << n << " / " << d;
      const int32_t other = 1 + d % 13;
      const ExactQuotients pair = exactQuotients(n, d, n, other);
      ASSERT_EQ(pair.first, n / d) << n << " / " << d;
      ASSERT_EQ(pair.second, n / other) << n << " / " << other;
    }
  }
}

TEST(ExactQuotients, GiveZeroForAZeroDivisor) {
  const ExactQuotients q = exactQuotients(kMax, 0, toFixed16(7), 3);
  EXPECT_EQ(q.first, 0);
  EXPECT_EQ(q.second, toFixed16(7) / 3);
  EXPECT_EQ(exactQuotients(-5, 2, kMin, 0).first, -2);
  EXPECT_EQ(exactQuotients(-5, 2, kMin, 0).second, 0);
}

// The integer edges and the middle row as the set-up computed them with integer divisions.
struct PlainEdges {
  int32_t longStep, upperStep, lowerStep, f, attributeStep;
};

PlainEdges plainEdges(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t e2) {
  const int32_t h = y2 - y0;
  return {toFixed16(x2 - x0) / h + 1, y1 != y0 ? toFixed16(x1 - x0) / (y1 - y0) + 1 : 0,
          y2 != y1 ? toFixed16(x2 - x1) / (y2 - y1) + 1 : 0, toFixed16(y1 - y0) / h,
          toFixed16(e2) / h + 1};
}

// Random faces in views up to 4096 pixels, many of them with a flat top or bottom, a zero-height
// part, or all three corners on one row (which has no edges).
TEST(IntegerEdges, StepAsThePlainDivisionsDo) {
  std::mt19937 random(2212);
  std::uniform_int_distribution<int32_t> coordinate(0, 4095), light(-255 * 65536, 255 * 65536);
  std::uniform_int_distribution<int> shape(0, 3);
  Vertex v[3]{};
  Face face{};
  for (int i = 0; i < 3; ++i) face.Vert[i] = &v[i];
  for (int trial = 0; trial < 200000; ++trial) {
    for (Vertex& corner : v) {
      corner.ScreenX = float(coordinate(random)) + 0.5f;
      corner.ScreenY = float(coordinate(random)) + 0.25f;
    }
    switch (shape(random)) {
      case 0: v[1].ScreenY = v[0].ScreenY; break;
      case 1: v[2].ScreenY = v[1].ScreenY; break;
      case 2: v[1].ScreenY = v[2].ScreenY = v[0].ScreenY; break;
      default: break;
    }
    const SortedCorners c = sortByScreenY(face);
    const std::optional<IntegerEdges> e = integerEdges(c);
    const int32_t y0 = int32_t(c.v0->ScreenY), y2 = int32_t(c.v2->ScreenY);
    ASSERT_EQ(e.has_value(), y2 > y0);
    if (!e) continue;
    const int32_t e2 = light(random);
    const PlainEdges want = plainEdges(e->x0, e->y0, e->x1, e->y1, e->x2, e->y2, e2);
    EXPECT_EQ(e->longStep, want.longStep);
    EXPECT_EQ(e->upperStep, want.upperStep);
    EXPECT_EQ(e->lowerStep, want.lowerStep);
    EXPECT_EQ(middleRow(*e).f, want.f);
    EXPECT_EQ(e->perHeight.quotient(toFixed16(e2)) + 1, want.attributeStep);
  }
}

}  // namespace

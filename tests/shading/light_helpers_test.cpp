#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "shading/light_spot.h"
#include "shading/square_root.h"

namespace {

TEST(SquareRoot, IsTheFloorOfTheRealRoot) {
  struct Case {
    int32_t n, root;
  };
  const Case cases[] = {{0, 0},     {1, 1},         {2, 1},         {3, 1},         {4, 2},
                        {15, 3},    {16, 4},        {17, 4},        {99, 9},        {100, 10},
                        {65535, 255}, {65536, 256}, {2147395599, 46339}, {2147395600, 46340},
                        {2147483647, 46340}, {-1, 0}, {-2147483647 - 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(SquareRoot(c.n), c.root) << c.n;
  // Every perfect square and its neighbours over a sweep of the range.
  for (int64_t r = 1; r * r <= 2147483647; r += 97) {
    const auto n = static_cast<int32_t>(r * r);
    EXPECT_EQ(SquareRoot(n), r);
    EXPECT_EQ(SquareRoot(n - 1), r - 1);
  }
}

// The root digit by digit, two bits of the number at a time, as the lights were always lit.
int32_t bitPairRoot(int32_t n) {
  int32_t result = 0;
  int32_t bit = 0x40000000;
  for (int round = 0; round < 16; ++round) {
    if (result + bit <= n) {
      n -= result + bit;
      result = (result >> 1) + bit;
    } else {
      result >>= 1;
    }
    bit >>= 2;
  }
  return result;
}

TEST(SquareRoot, EqualsTheBitPairRootOverTheRange) {
  // Every number up to 2^22, every square of the range with both neighbours, and a spread of
  // numbers above.
  for (int32_t n = -64; n < (1 << 22); ++n) ASSERT_EQ(SquareRoot(n), bitPairRoot(n)) << n;
  for (int64_t r = 1; r <= 46340; ++r) {
    for (int64_t n = r * r - 1; n <= std::min<int64_t>(r * r + 1, INT32_MAX); ++n) {
      ASSERT_EQ(SquareRoot(static_cast<int32_t>(n)), bitPairRoot(static_cast<int32_t>(n))) << n;
    }
  }
  for (int64_t n = 1 << 22; n <= INT32_MAX; n += 9973) {
    ASSERT_EQ(SquareRoot(static_cast<int32_t>(n)), bitPairRoot(static_cast<int32_t>(n))) << n;
  }
  for (int32_t n : {INT32_MAX, INT32_MAX - 1, INT32_MIN, INT32_MIN + 1}) {
    ASSERT_EQ(SquareRoot(n), bitPairRoot(n)) << n;
  }
}

// A brush whose texel tells where it was sampled: the column index in every row.
std::vector<uint8_t> columnBrush() {
  std::vector<uint8_t> brush(256 * 256);
  for (size_t i = 0; i < brush.size(); ++i) brush[i] = static_cast<uint8_t>(i % 256);
  return brush;
}

struct Painted {
  int x0, y0, x1, y1;  // inclusive rectangle that changed; x1 < x0 when nothing did
};

Painted changedArea(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  Painted p{256, 256, -1, -1};
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (before[y * 256 + x] == after[y * 256 + x]) continue;
      p.x0 = std::min(p.x0, x);
      p.y0 = std::min(p.y0, y);
      p.x1 = std::max(p.x1, x);
      p.y1 = std::max(p.y1, y);
    }
  }
  return p;
}

TEST(AddLightMap, PaintsASpotCentredOnItsPointAndClippedToTheMap) {
  struct Case {
    const char* name;
    int32_t u, v, size;
    Painted area;
  };
  const Case cases[] = {
      {"inside", 100, 50, 8, {96, 46, 103, 53}},
      {"odd size", 100, 50, 5, {98, 48, 102, 52}},
      {"off the left and top", 1, 2, 8, {0, 0, 4, 5}},
      {"off the right and bottom", 254, 253, 8, {250, 249, 255, 255}},
      {"corner on the last column", 259, 10, 8, {255, 6, 255, 13}},
      {"corner beyond the last column", 260, 10, 8, {256, 256, -1, -1}},
      {"corner beyond the last row", 10, 260, 8, {256, 256, -1, -1}},
      {"wholly above", 10, -10, 8, {256, 256, -1, -1}},
      {"wholly left", -10, 10, 8, {256, 256, -1, -1}},
      {"larger than the map", 128, 128, 1000, {0, 0, 255, 255}},
  };
  const std::vector<uint8_t> brush(256 * 256, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> before(256 * 256, 0);
    std::vector<uint8_t> map = before;
    AddLightMap(c.u, c.v, brush.data(), 256, c.size, map.data());
    const Painted p = changedArea(before, map);
    EXPECT_EQ(p.x0, c.area.x0);
    EXPECT_EQ(p.y0, c.area.y0);
    EXPECT_EQ(p.x1, c.area.x1);
    EXPECT_EQ(p.y1, c.area.y1);
  }
}

TEST(AddLightMap, SamplesTheBrushByNearestTexelFromTheClippedOffset) {
  const std::vector<uint8_t> brush = columnBrush();
  std::vector<uint8_t> map(256 * 256, 0);
  // Size 4 steps through the brush 64 texels at a time; a spot at u = 0 starts two texels left
  // of the map, so its first visible texel samples brush column 128.
  AddLightMap(0, 100, brush.data(), 256, 4, map.data());
  EXPECT_EQ(map[98 * 256 + 0], 128);
  EXPECT_EQ(map[98 * 256 + 1], 192);
  EXPECT_EQ(map[98 * 256 + 2], 0);
  AddLightMap(100, 100, brush.data(), 256, 4, map.data());
  const uint8_t row[4] = {map[99 * 256 + 98], map[99 * 256 + 99], map[99 * 256 + 100],
                          map[99 * 256 + 101]};
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], 64);
  EXPECT_EQ(row[2], 128);
  EXPECT_EQ(row[3], 192);
}

TEST(AddLightMap, OverlappingSpotsAddAndSaturate) {
  const std::vector<uint8_t> brush(256 * 256, 100);
  std::vector<uint8_t> map(256 * 256, 0);
  for (int i = 0; i < 3; ++i) {
    AddLightMap(10, 10, brush.data(), 256, 2, map.data());
    EXPECT_EQ(map[9 * 256 + 9], std::min(100 * (i + 1), 255));
  }
}

}  // namespace

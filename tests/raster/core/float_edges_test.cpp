// The sub-pixel edge walk against a plain reference that evaluates every row on its own: each
// edge's x in closed form (start + rows × step), rows ceil(y0) .. floor(y2), the short edge
// switching to the lower one at row ceil(y1). Faults hide in the walk's row counts (the "one more
// row when y2 is whole" rule), the switch between the short edges and the sides of the spans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "numeric/fixed_point.h"
#include "raster/core/float_edges.h"
#include "raster/core/vertex_sort.h"

void PrintTo(const FloatRow& r, std::ostream* out) {
  *out << "row " << r.y << ": " << r.left << " .. " << r.right << ", prestep " << r.prestep;
}

namespace {

struct Triangle {
  Vertex v[3]{};
  Face face{};

  Triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    const float xy[3][2] = {{x0, y0}, {x1, y1}, {x2, y2}};
    for (int i = 0; i < 3; ++i) {
      v[i].ScreenX = xy[i][0];
      v[i].ScreenY = xy[i][1];
      face.Vert[i] = &v[i];
    }
  }
};

// The rows of the walk, which the walk with its long edge's side fixed must give too.
template <FloatEdgeRules R>
std::vector<FloatRow> walked(const Triangle& t) {
  std::vector<FloatRow> rows, sidedRows;
  auto walk = FloatEdgeWalk<R>::setUp(sortByScreenY(t.face));
  if (walk) {
    auto sided = *walk;
    walk->walk([&](const FloatRow& row) {
      rows.push_back(row);
      return true;
    });
    const auto collect = [&](const FloatRow& row) {
      sidedRows.push_back(row);
      return true;
    };
    if (sided.longIsLeft()) {
      sided.template walkSided<true>(collect);
    } else {
      sided.template walkSided<false>(collect);
    }
  }
  EXPECT_EQ(sidedRows, rows);
  return rows;
}

// The walk started at each row from above its top to below its bottom gives the rows of the
// whole walk from there on, and tells how many it passed over.
template <FloatEdgeRules R>
void checkStartedWalks(const Triangle& t, const std::vector<FloatRow>& whole) {
  const auto walk = FloatEdgeWalk<R>::setUp(sortByScreenY(t.face));
  if (!walk) return;
  const int32_t top = whole.empty() ? 0 : whole.front().y;
  const int32_t end = whole.empty() ? 0 : whole.back().y + 1;
  for (int32_t first = top - 2; first <= end + 2; ++first) {
    auto started = *walk;
    const int32_t skipped = started.startAt(first);
    std::vector<FloatRow> rows;
    started.walk([&](const FloatRow& row) {
      rows.push_back(row);
      return true;
    });
    std::vector<FloatRow> expected;
    int32_t above = 0;
    for (const FloatRow& row : whole) {
      if (row.y >= first) {
        expected.push_back(row);
      } else {
        ++above;
      }
    }
    ASSERT_EQ(rows, expected) << "started at row " << first;
    ASSERT_EQ(skipped, above) << "started at row " << first;
  }
}

template <FloatEdgeRules R>
std::vector<FloatRow> reference(const Triangle& t) {
  const SortedCorners c = sortByScreenY(t.face);
  const float x0 = c.v0->ScreenX, y0 = c.v0->ScreenY, x1 = c.v1->ScreenX, y1 = c.v1->ScreenY;
  const float x2 = c.v2->ScreenX, y2 = c.v2->ScreenY;
  std::vector<FloatRow> rows;
  if (!(y2 > y0)) return rows;
  const float s02 = (x2 - x0) / (y2 - y0);
  const float s01 = y1 != y0 ? (x1 - x0) / (y1 - y0) : (x1 >= x0 ? 32767.0f : -32767.0f);
  const float s12 = y2 != y1 ? (x2 - x1) / (y2 - y1) : 0.0f;
  const int32_t top = int32_t(std::ceil(y0)), middle = int32_t(std::ceil(y1));
  const auto fixed = [](float value) { return fixedFromFloat<R>(value); };
  const auto at = [](int32_t start, int32_t step, int64_t rows) {
    return int32_t(uint32_t(start) + uint32_t(int64_t{step} * rows));
  };
  const bool longIsLeft = R.longSide == LongEdgeSide::ByFixedSteps ? fixed(s02) < fixed(s01)
                                                                    : s02 < s01;
  for (int32_t y = top; y <= int32_t(std::floor(y2)); ++y) {
    const int32_t longX = at(fixed(x0 + (std::ceil(y0) - y0) * s02), fixed(s02), y - top);
    const int32_t shortX = y < middle
                               ? at(fixed(x0 + (std::ceil(y0) - y0) * s01), fixed(s01), y - top)
                               : at(fixed(x1 + (std::ceil(y1) - y1) * s12), fixed(s12), y - middle);
    const int32_t leftX = longIsLeft ? longX : shortX, rightX = longIsLeft ? shortX : longX;
    const int32_t left = int32_t(std::ceil(leftX / 65536.0));
    const int32_t right = R.rightEnd == SpanRightEnd::Ceil ? int32_t(std::ceil(rightX / 65536.0))
                                                           : int32_t(std::floor(rightX / 65536.0));
    const int32_t longEnd = longIsLeft ? left : right;
    rows.push_back({y, left, right, int32_t(int64_t{longEnd} * 65536 - longX)});
  }
  return rows;
}

constexpr FloatEdgeRules kTruncateCeil{FixedRounding::Truncate, SpanRightEnd::Ceil};
constexpr FloatEdgeRules kNearestFloor{FixedRounding::Nearest, SpanRightEnd::Floor};
constexpr FloatEdgeRules kNearestFloorBySlopes{FixedRounding::Nearest, SpanRightEnd::Floor,
                                               LongEdgeSide::ByFloatSlopes};

int64_t pixels(const std::vector<FloatRow>& rows) {
  int64_t count = 0;
  for (const FloatRow& r : rows) count += r.right >= r.left ? r.right - r.left + 1 : 0;
  return count;
}

// Corners on whole pixels, half pixels and anywhere between, in every order and orientation,
// with flat tops and bottoms and faces of no height among them.
TEST(FloatEdgeWalk, MatchesTheRowByRowReferenceOnRandomTriangles) {
  std::mt19937 random(11);
  const auto coordinate = [&] {
    const float whole = float(random() % 40);
    switch (random() % 4) {
      case 0: return whole;
      case 1: return whole + 0.5f;
      default: return whole + float(random() % 65536) / 65536.0f;
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const float y0 = coordinate(), y1 = i % 7 == 0 ? y0 : coordinate();
    const float y2 = i % 5 == 0 ? y1 : coordinate();
    const Triangle t(coordinate(), y0, coordinate(), y1, coordinate(), y2);
    ASSERT_EQ(walked<kTruncateCeil>(t), reference<kTruncateCeil>(t)) << "triangle " << i;
    ASSERT_EQ(walked<kNearestFloor>(t), reference<kNearestFloor>(t)) << "triangle " << i;
    ASSERT_EQ(walked<kNearestFloorBySlopes>(t), reference<kNearestFloorBySlopes>(t))
        << "triangle " << i;
    if (i % 10 == 0) {
      checkStartedWalks<kTruncateCeil>(t, reference<kTruncateCeil>(t));
      checkStartedWalks<kNearestFloor>(t, reference<kNearestFloor>(t));
    }
  }
}

struct CoverageCase {
  const char* label;
  Triangle triangle;
  int64_t pixels;
  int32_t firstRow, lastRow;
};

// Spans from ceil(left) to floor(right), rows from ceil(top) to floor(bottom).
TEST(FloatEdgeWalk, CoversThePixelCentresInsideWithNearestRoundingAndFloorEnds) {
  const CoverageCase cases[] = {
      {"whole corners", {2, 1, 20, 5, 6, 12}, 97, 1, 12},
      {"half a pixel off", {2.5f, 1.5f, 20.5f, 5.5f, 6.5f, 12.5f}, 91, 2, 12},
  };
  for (const CoverageCase& c : cases) {
    const std::vector<FloatRow> rows = walked<kNearestFloor>(c.triangle);
    ASSERT_FALSE(rows.empty()) << c.label;
    EXPECT_EQ(pixels(rows), c.pixels) << c.label;
    EXPECT_EQ(rows.front().y, c.firstRow) << c.label;
    EXPECT_EQ(rows.back().y, c.lastRow) << c.label;
  }
  const std::vector<FloatRow> whole = walked<kNearestFloor>(cases[0].triangle);
  EXPECT_EQ(whole.front().left, 2);
  EXPECT_EQ(whole.front().right, 2);
  EXPECT_EQ(whole.back().left, 6);
  EXPECT_EQ(whole.back().right, 6);
}

// Two faces meeting at a corner on a pixel centre both draw that pixel.
TEST(FloatEdgeWalk, ACornerOnAPixelCentreIsDrawnByBothFacesSharingIt) {
  const Triangle faces[] = {{10, 10, 20, 10, 10, 20}, {10, 10, 0, 20, 10, 20}};
  for (const Triangle& t : faces) {
    const std::vector<FloatRow> rows = walked<kNearestFloor>(t);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().y, 10);
    EXPECT_LE(rows.front().left, 10);
    EXPECT_GE(rows.front().right, 10);
  }
}

// Slopes 0.33333334 and 0.3333333 round to one 16.16 step: by the steps the long edge is right (its
// step is not less), by the float slopes it is left (its slope is less).
TEST(FloatEdgeWalk, TheSideRuleDecidesSlopesThatShareAStep) {
  const Triangle t(0, 0, 1, 3, 100, 300.00003f);
  auto bySteps = FloatEdgeWalk<kNearestFloor>::setUp(sortByScreenY(t.face));
  auto bySlopes = FloatEdgeWalk<kNearestFloorBySlopes>::setUp(sortByScreenY(t.face));
  ASSERT_TRUE(bySteps && bySlopes);
  EXPECT_FALSE(bySteps->longIsLeft());
  EXPECT_TRUE(bySlopes->longIsLeft());
}

TEST(FloatEdgeWalk, AFaceWithoutHeightHasNoWalk) {
  const Triangle flat(1, 4.5f, 9, 4.5f, 5, 4.5f);
  EXPECT_FALSE(FloatEdgeWalk<kNearestFloor>::setUp(sortByScreenY(flat.face)));
}

}  // namespace

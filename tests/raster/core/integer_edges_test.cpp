// The integer edge walk in one loop against the walk by parts it stands in for.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "raster/core/integer_edges.h"
#include "raster/core/vertex_sort.h"
#include "xelk/mesh.h"

namespace {

using Rows = std::vector<std::tuple<int32_t, int32_t, int32_t>>;

template <bool ExcludeLastRow>
void expectSameRows(const IntegerEdges& e, bool longIsLeft, int32_t stopRow) {
  Rows byParts, bySelects;
  walkIntegerRows<ExcludeLastRow>(
      e, longIsLeft, [&](int32_t y, int32_t l, int32_t r) { byParts.emplace_back(y, l, r); },
      stopRow);
  walkIntegerRowsBySelects<ExcludeLastRow>(
      e, longIsLeft, [&](int32_t y, int32_t l, int32_t r) { bySelects.emplace_back(y, l, r); },
      stopRow);
  EXPECT_EQ(bySelects, byParts) << "corners (" << e.x0 << ", " << e.y0 << ") (" << e.x1 << ", "
                                << e.y1 << ") (" << e.x2 << ", " << e.y2 << "), long edge "
                                << (longIsLeft ? "left" : "right") << ", stop " << stopRow;
}

void expectSameRowsEveryWay(const IntegerEdges& e, int32_t stopRow) {
  for (const bool longIsLeft : {true, false}) {
    expectSameRows<false>(e, longIsLeft, stopRow);
    expectSameRows<true>(e, longIsLeft, stopRow);
  }
}

// Faces with heights 0 to 4, a flat top or bottom, a sliver, corners at the view's edges and
// beyond, steps that wrap, corners out of order, each walked whole and stopped above, inside and
// below it.
TEST(IntegerEdges, OneLoopWalksTheRowsOfTheWalkByParts) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const std::array<std::array<int32_t, 6>, 13> corners{{
      {5, 3, 9, 3, 2, 3},                      // height 0
      {5, 3, 9, 3, 2, 4},                      // height 1, flat top
      {5, 3, 9, 4, 2, 4},                      // height 1, flat bottom
      {5, 3, 0, 4, 7, 5},                      // height 2
      {0, 0, 1919, 1, 0, 3},                   // a sliver to the view's right edge
      {4, 0, 4, 2, 5, 4},                      // width 0 to 1
      {-3, -2, 8, 1, 2, 2},                    // above and left of the view
      {100, 7, -40000, 9, 30000, 11},          // steps that leave 16 bits
      {0, 0, 70000, 1, -70000, 2},             // x beyond 16.16, wrapping
      {0, 10, 5, 6, 9, 12},                    // middle above the top
      {0, 10, 5, 14, 9, 12},                   // middle below the bottom
      {3, -40000, 4, 0, 5, 2},                 // a top far above the view
      {3, kMax - 4, 4, kMax - 2, 5, kMax - 1}  // rows near the range's end
  }};
  for (const auto& c : corners) {
    IntegerEdges e{c[0], c[1], c[2], c[3], c[4], c[5], 0, 0, 0, 0};
    e.height = wrapSub(e.y2, e.y0);
    const int32_t upper = wrapSub(e.y1, e.y0), lower = wrapSub(e.y2, e.y1);
    e.longStep = e.height > 0 ? toFixed16(wrapSub(e.x2, e.x0)) / e.height + 1 : 77;
    e.upperStep = upper > 0 ? toFixed16(wrapSub(e.x1, e.x0)) / upper + 1 : 0;
    e.lowerStep = lower > 0 ? toFixed16(wrapSub(e.x2, e.x1)) / lower + 1 : 0;
    for (const int32_t stop : {kMax, kMin, e.y0, wrapAdd(e.y0, 1), e.y1, e.y2, wrapAdd(e.y2, 1)}) {
      expectSameRowsEveryWay(e, stop);
    }
  }
}

TEST(IntegerEdges, OneLoopWalksRandomFacesAsTheWalkByParts) {
  std::mt19937 random(2026);
  const auto uniform = [&](int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(random() % static_cast<uint32_t>(hi - lo + 1));
  };
  for (int i = 0; i < 5000; ++i) {
    const int32_t reach = i % 8 == 0 ? 300 : uniform(0, 6);
    std::array<Vertex, 3> v{};
    Face face{};
    for (int k = 0; k < 3; ++k) {
      v[k].ScreenX = static_cast<float>(uniform(-reach, reach)) + 0.25f * uniform(0, 3);
      v[k].ScreenY = static_cast<float>(uniform(-reach, reach)) + 0.25f * uniform(0, 3);
      face.Vert[k] = &v[k];
    }
    const std::optional<IntegerEdges> e = integerEdges(sortByScreenY(face));
    if (!e) continue;
    expectSameRowsEveryWay(
        *e, i % 3 == 0 ? uniform(-reach, reach) : std::numeric_limits<int32_t>::max());
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace

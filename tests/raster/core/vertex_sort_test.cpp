// The select-based corner sort against the three-compare network written with branches, over
// every assignment of heights from a set with ties, signed zeros and NaN: both must give the
// same corners in the same places, so equal heights keep their order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "raster/core/vertex_sort.h"

namespace {

SortedCorners branchingNetwork(const Face& face) {
  const Vertex* a = face.Vert[0];
  const Vertex* b = face.Vert[1];
  const Vertex* c = face.Vert[2];
  if (a->ScreenY > b->ScreenY) std::swap(a, b);
  if (b->ScreenY > c->ScreenY) {
    std::swap(b, c);
    if (a->ScreenY > b->ScreenY) std::swap(a, b);
  }
  return {a, b, c};
}

TEST(SortByScreenY, PlacesEveryCornerAsTheBranchingNetworkDoes) {
  const float heights[] = {-0.0f, 0.0f, 1.0f, 2.5f, std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::infinity()};
  Vertex v[3]{};
  Face face{};
  for (int i = 0; i < 3; ++i) face.Vert[i] = &v[i];
  for (float y0 : heights) {
    for (float y1 : heights) {
      for (float y2 : heights) {
        v[0].ScreenY = y0, v[1].ScreenY = y1, v[2].ScreenY = y2;
        const SortedCorners got = sortByScreenY(face);
        const SortedCorners want = branchingNetwork(face);
        EXPECT_EQ(got.v0, want.v0) << y0 << " " << y1 << " " << y2;
        EXPECT_EQ(got.v1, want.v1) << y0 << " " << y1 << " " << y2;
        EXPECT_EQ(got.v2, want.v2) << y0 << " " << y1 << " " << y2;
      }
    }
  }
}

}  // namespace

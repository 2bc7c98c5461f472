#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>
#include <utility>

#include "tests/shadow/shadow_scene.h"
#include "tests/support/counting_heap.h"

namespace {

using shadow_test::makeCube;
using shadow_test::makeObject;

// The corner numbers of an edge, as an unordered pair.
std::pair<long, long> cornersOf(const ObjectEntity& o, const Edge& e) {
  const long a = e.Vert[0] - o.Vertices;
  const long b = e.Vert[1] - o.Vertices;
  return {std::min(a, b), std::max(a, b)};
}

TEST(ObjectEdges, CubeHasTwelveSidesAndSixDiagonalsEachUsedTwice) {
  CountingHeap heap;
  ObjectEntity* cube = makeCube({0, 0, 10}, 0);
  XELK_CreateObjectEdges(cube);
  ASSERT_NE(cube->Edges, nullptr);
  ASSERT_EQ(cube->EdgeCount, 18u);
  EXPECT_TRUE(heap.isLive(cube->Edges));  // the array fitted to the edges made
  std::set<std::pair<long, long>> distinct;
  int sides = 0;
  for (uint32_t i = 0; i < cube->EdgeCount; ++i) {
    const Edge& e = cube->Edges[i];
    EXPECT_EQ(e.UseCount, 2u) << i;
    EXPECT_EQ(e.Facing, 0);
    EXPECT_EQ(e.LitReversed, 0u);
    distinct.insert(cornersOf(*cube, e));
    // Corners of a side differ in one coordinate bit, of a face diagonal in two.
    const auto [a, b] = cornersOf(*cube, e);
    sides += std::popcount(static_cast<unsigned long>(a ^ b)) == 1;
  }
  EXPECT_EQ(distinct.size(), 18u);
  EXPECT_EQ(sides, 12);
  // Every face points at its three edges, each run in the face's order unless marked reversed,
  // and the first face to use an edge runs it forwards.
  std::set<const Edge*> seen;
  for (uint32_t f = 0; f < cube->FaceCount; ++f) {
    const Face& face = cube->Faces[f];
    for (int k = 0; k < 3; ++k) {
      const Edge* e = face.FaceEdges[k];
      ASSERT_GE(e, cube->Edges);
      ASSERT_LT(e, cube->Edges + cube->EdgeCount);
      const Vertex* from = face.Vert[k];
      const Vertex* to = face.Vert[(k + 1) % 3];
      if (face.EdgeReversed[k] == 0) {
        EXPECT_TRUE(e->Vert[0] == from && e->Vert[1] == to) << f << " " << k;
      } else {
        EXPECT_EQ(face.EdgeReversed[k], 1u);
        EXPECT_TRUE(e->Vert[0] == to && e->Vert[1] == from) << f << " " << k;
      }
      if (seen.insert(e).second) {
        EXPECT_EQ(face.EdgeReversed[k], 0u) << f << " " << k;
      }
    }
  }
  XELK_FreeEntity(nullptr, cube);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

TEST(ObjectEdges, EdgesOfALoneTriangleAreUsedOnce) {
  ObjectEntity* o = makeObject({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {{0, 1, 2}}, {0, 0, 9}, 0, 0);
  XELK_CreateObjectEdges(o);
  ASSERT_EQ(o->EdgeCount, 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(o->Edges[i].UseCount, 1u);
  XELK_FreeEntity(nullptr, o);
}

TEST(ObjectEdges, AnObjectWithoutFacesGetsNone) {
  ObjectEntity* o = makeObject({{0, 0, 5}}, {}, {0, 0, 9}, 0, 0);
  XELK_CreateObjectEdges(o);
  EXPECT_EQ(o->Edges, nullptr);
  EXPECT_EQ(o->EdgeCount, 0u);
  XELK_FreeEntity(nullptr, o);
}

}  // namespace

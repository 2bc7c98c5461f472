// The demo's shapes face outwards everywhere, so the scene transform keeps the sides that face
// the camera and drops the others; their texture coordinates stay on the texture.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "toolkit/demo_meshes.h"

namespace {

using xelk::tools::Mesh;
using xelk::tools::Point3;

Point3 minus(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point3 cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Where "outwards" points from a triangle's centre.
using Outward = Point3 (*)(const Point3& centre);

TEST(DemoMeshes, EveryTriangleFacesOutwardsAndHasArea) {
  const struct {
    const char* name;
    Mesh mesh;
    size_t triangles;
    Outward outward;
  } cases[] = {
      {"box", xelk::tools::box(2, 4, 6), 12, [](const Point3& c) { return c; }},
      {"closed box", xelk::tools::closedBox(2, 4, 6), 12, [](const Point3& c) { return c; }},
      {"sphere", xelk::tools::sphere(5, 12, 8, 2), 12 * 8 * 2 - 2 * 12, [](const Point3& c) { return c; }},
      {"torus", xelk::tools::torus(10, 3, 16, 8), 16 * 8 * 2,
       [](const Point3& c) {
         const float reach = std::sqrt(c[0] * c[0] + c[2] * c[2]);
         return minus(c, Point3{c[0] * 10 / reach, 0, c[2] * 10 / reach});
       }},
      {"floor", xelk::tools::floorGrid(100, 4), 4 * 4 * 2, [](const Point3&) { return Point3{0, -1, 0}; }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.mesh.triangles.size(), c.triangles) << c.name;
    for (const auto& triangle : c.mesh.triangles) {
      const Point3& p0 = c.mesh.positions[triangle.corner[0]];
      const Point3& p1 = c.mesh.positions[triangle.corner[1]];
      const Point3& p2 = c.mesh.positions[triangle.corner[2]];
      const Point3 centre{(p0[0] + p1[0] + p2[0]) / 3, (p0[1] + p1[1] + p2[1]) / 3, (p0[2] + p1[2] + p2[2]) / 3};
      const Point3 normal = cross(minus(p1, p0), minus(p2, p0));
      ASSERT_GT(dot(normal, normal), 0.0f) << c.name << ": a triangle without area";
      EXPECT_GT(dot(normal, c.outward(centre)), 0.0f) << c.name << ": a triangle faces inwards";
      for (float t : triangle.texCoord) {
        EXPECT_GE(t, 0.0f) << c.name;
        EXPECT_LE(t, c.name == std::string("sphere") || c.name == std::string("torus") ? 512.0f : 255.0f) << c.name;
      }
    }
  }
}

// A closed box is one surface: 8 corners, and each of its 18 edges shared by exactly two
// triangles that run it in opposite directions.
TEST(DemoMeshes, TheClosedBoxSharesItsCornersAndEdges) {
  const Mesh mesh = xelk::tools::closedBox(2, 4, 6);
  EXPECT_EQ(mesh.positions.size(), 8u);
  std::map<std::pair<uint32_t, uint32_t>, int> runs;
  for (const auto& triangle : mesh.triangles) {
    for (int k = 0; k < 3; ++k) ++runs[{triangle.corner[k], triangle.corner[(k + 1) % 3]}];
  }
  EXPECT_EQ(runs.size(), 36u);
  for (const auto& [edge, count] : runs) {
    EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
    EXPECT_EQ(runs.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
  }
}

}  // namespace

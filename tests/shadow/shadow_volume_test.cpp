#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/render_state.h"
#include "tests/shadow/shadow_scene.h"
#include "tests/support/counting_heap.h"

namespace {

using shadow_test::Point;
using shadow_test::ShadowScene;

std::vector<const ShadowVolume*> recordsOf(const LightEntity& light) {
  std::vector<const ShadowVolume*> records;
  for (const ShadowVolume* v = light.ShadowVolume; v != nullptr; v = v->Next) records.push_back(v);
  return records;
}

// The cube's face that runs the edge from `a` to `b`, if any.
const Face* faceRunning(const ObjectEntity& o, const Vertex* a, const Vertex* b) {
  for (uint32_t f = 0; f < o.FaceCount; ++f) {
    const Face& face = o.Faces[f];
    for (int k = 0; k < 3; ++k) {
      if (face.Vert[k] == a && face.Vert[(k + 1) % 3] == b) return &face;
    }
  }
  return nullptr;
}

const Vertex* vertexAt(const ObjectEntity& o, float x, float y) {
  for (uint32_t v = 0; v < o.VertexCount; ++v) {
    if (o.Vertices[v].ScreenX == x && o.Vertices[v].ScreenY == y) return &o.Vertices[v];
  }
  return nullptr;
}

// Whether the light lies strictly in front of the face's camera-space plane, in double.
bool litFrom(const Face& face, const Point& l) {
  const float* p = face.Vert[0]->CamPos;
  double d = 0;
  for (int a = 0; a < 3; ++a) d += (double{l[a]} - p[a]) * face.CamNormal[a];
  return d > 1e-6;
}

void expectEdgesAtRest(const ObjectEntity& o) {
  for (uint32_t i = 0; i < o.EdgeCount; ++i) {
    EXPECT_EQ(o.Edges[i].Facing, 0) << i;
    EXPECT_EQ(o.Edges[i].LitReversed, 0u) << i;
  }
}

// A far corner lies on the view border and on the light's ray through the edge's end: some
// point L + s(P - L) projects onto it and has its depth.
void expectOnLightRay(const float* corner, const Vertex& p, const Point& l) {
  const float w = static_cast<float>(XELK_ChunkyWidth - 1);
  const float h = static_cast<float>(XELK_ChunkyHeight - 1);
  const bool onBorder = corner[0] == 0 || corner[0] == w || corner[1] == 0 || corner[1] == h;
  EXPECT_TRUE(onBorder) << corner[0] << ", " << corner[1];
  const double k = XELK_CameraDist;
  const double sx = corner[0] - XELK_ChunkyWidth2, sy = corner[1] - XELK_ChunkyHeight2;
  const double d[3] = {p.CamPos[0] - double{l[0]}, p.CamPos[1] - double{l[1]},
                       p.CamPos[2] - double{l[2]}};
  // Solved on the screen axis along which the ray moves most.
  const double denX = sx * d[2] - k * d[0], denY = sy * d[2] - k * d[1];
  const double s = std::fabs(denX) >= std::fabs(denY) ? (k * l[0] - sx * l[2]) / denX
                                                      : (k * l[1] - sy * l[2]) / denY;
  const double z = l[2] + s * d[2];
  const double x = (l[0] + s * d[0]) * k / z + XELK_ChunkyWidth2;
  const double y = (l[1] + s * d[1]) * k / z + XELK_ChunkyHeight2;
  EXPECT_NEAR(x, corner[0], 0.05);
  EXPECT_NEAR(y, corner[1], 0.05);
  EXPECT_NEAR(z, corner[2], std::fabs(z) * 2e-3);
}

struct SilhouetteCase {
  const char* what;
  Point light;
  uint32_t quads;  // 0: no record
};

class CubeSilhouette : public ::testing::TestWithParam<SilhouetteCase> {};

// The cube spans x -1..1, y 0..2, z 11..13.
const SilhouetteCase kSilhouettes[] = {
    {"one side lit", {5, 1, 12}, 4},
    {"two sides lit", {5, -5, 12}, 6},
    {"three sides lit", {5, -5, 5.5f}, 6},
    {"light in the plane of the +x side: only the top lit", {1, -5, 12}, 4},
    {"light inside the cube", {0, 1, 12}, 0},
};

TEST_P(CubeSilhouette, OneQuadPerEdgeBetweenALitAndAnUnlitFace) {
  const SilhouetteCase& c = GetParam();
  ShadowScene s(XELK_RGB15, 96, 64);
  for (int a = 0; a < 3; ++a) s.light->Position[a] = c.light[a];
  s.frame();
  const ObjectEntity& cube = *s.cube;
  expectEdgesAtRest(cube);
  const std::vector<const ShadowVolume*> records = recordsOf(*s.light);
  if (c.quads == 0) {
    EXPECT_TRUE(records.empty());
    return;
  }
  ASSERT_EQ(records.size(), 1u);  // the floor does not cast shadows
  ASSERT_EQ(records[0]->QuadCount, c.quads);
  for (uint32_t q = 0; q < c.quads; ++q) {
    const ShadowQuad& quad = records[0]->Quads[q];
    const Vertex* f = vertexAt(cube, quad.Corner[0][0], quad.Corner[0][1]);
    const Vertex* e = vertexAt(cube, quad.Corner[1][0], quad.Corner[1][1]);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(e, nullptr);
    const Face* runs = faceRunning(cube, f, e);
    const Face* against = faceRunning(cube, e, f);
    ASSERT_NE(runs, nullptr);
    ASSERT_NE(against, nullptr);
    EXPECT_TRUE(litFrom(*runs, c.light)) << "the quad runs as its lit face does, quad " << q;
    EXPECT_FALSE(litFrom(*against, c.light)) << q;
    EXPECT_NEAR(quad.Corner[0][2], f->CamPos[2], 1e-4);
    EXPECT_NEAR(quad.Corner[1][2], e->CamPos[2], 1e-4);
    expectOnLightRay(quad.Corner[2], *e, c.light);
    expectOnLightRay(quad.Corner[3], *f, c.light);
  }
}

INSTANTIATE_TEST_SUITE_P(Lights, CubeSilhouette, ::testing::ValuesIn(kSilhouettes),
                         [](const auto& info) { return std::to_string(info.index); });

// A lone triangle's three edges are each used by one face: all are silhouette edges, lit or
// not, and the quads of an unlit one run in the triangle's own order.
TEST(ShadowVolume, EdgesUsedByOneFaceAreSilhouettesLitOrNot) {
  for (const float lightZ : {5.0f, 20.0f}) {  // in front of the triangle (lit), behind it
    ShadowScene s(XELK_RGB15, 96, 64);
    s.cube->SurfaceFlags = 0;
    ObjectEntity* t = shadow_test::makeObject({{-1, 0, 10}, {1, 0, 10}, {0, 1.5f, 10}}, {{0, 1, 2}},
                                              {0, 0, 11}, 0, SFCastShadows);
    shadow_test::append(s.scene, t);
    ASSERT_EQ(XELK_AllocDeepBuffer(s.scene), 1u);
    s.light->Position[0] = 0.2f, s.light->Position[1] = -3, s.light->Position[2] = lightZ;
    s.frame();
    const std::vector<const ShadowVolume*> records = recordsOf(*s.light);
    ASSERT_EQ(records.size(), 1u) << lightZ;
    ASSERT_EQ(records[0]->QuadCount, 3u) << lightZ;
    for (uint32_t q = 0; q < 3; ++q) {
      const ShadowQuad& quad = records[0]->Quads[q];
      const Vertex* f = vertexAt(*t, quad.Corner[0][0], quad.Corner[0][1]);
      const Vertex* e = vertexAt(*t, quad.Corner[1][0], quad.Corner[1][1]);
      EXPECT_NE(faceRunning(*t, f, e), nullptr) << lightZ << " quad " << q;
    }
    expectEdgesAtRest(*t);
  }
}

TEST(ShadowVolume, RecordsComeLastObjectFirstAndOnlyFromLightsThatCastShadows) {
  ShadowScene s(XELK_RGB15, 96, 64);
  ObjectEntity* t = shadow_test::makeObject({{-4, 0, 10}, {-2, 0, 10}, {-3, 1.5f, 10}}, {{0, 1, 2}},
                                            {-3, 0, 11}, 0, SFCastShadows);
  shadow_test::append(s.scene, t);
  LightEntity* plain = shadow_test::makeLight({3, -5, 6}, 1);
  shadow_test::append(s.scene, plain);
  ASSERT_EQ(XELK_AllocDeepBuffer(s.scene), 1u);
  s.light->LightFlags = LFCastShadows;  // off, but casting: the on bit is not consulted
  s.frame();
  const std::vector<const ShadowVolume*> records = recordsOf(*s.light);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->QuadCount, 3u);  // the triangle, appended after the cube
  EXPECT_EQ(records[1]->QuadCount, 6u);
  EXPECT_EQ(plain->ShadowVolume, nullptr);
}

// The light transform does not project a light at or before the near distance: such a light
// casts nothing that frame, and the last frame's records are gone.
TEST(ShadowVolume, LightAtOrBeforeTheNearDistanceCastsNothing) {
  ShadowScene s(XELK_RGB15, 96, 64);
  s.frame();
  ASSERT_NE(s.light->ShadowVolume, nullptr);
  for (const float z : {0.1f, 0.05f, -3.0f}) {
    s.light->Position[2] = z;
    s.frame();
    EXPECT_EQ(s.light->ShadowVolume, nullptr) << z;
  }
}

TEST(ShadowVolume, FreeingALightFreesItsVolume) {
  CountingHeap heap;
  {
    ShadowScene s(XELK_RGB15, 96, 64);
    s.frame();
    ASSERT_NE(s.light->ShadowVolume, nullptr);
    XELK_RemoveEntity(s.scene, s.light);  // which frees it
  }
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

}  // namespace

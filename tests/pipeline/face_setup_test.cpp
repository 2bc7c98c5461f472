#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "pipeline/clip_face.h"
#include "pipeline/publish_render_state.h"
#include "scene/render_state.h"
#include "tests/support/face_recorder.h"
#include "tests/support/place_on_screen.h"
#include "xelk/entity.h"
#include "xelk/render.h"

namespace {

constexpr float kNear = 1.0f;
constexpr float kFar = 1000.0f;
constexpr float kFocal = 160.0f;  // a 320-pixel view with a 90-degree field of view

struct Point {
  float x, y, z;  // camera space
};

// A 320 x 200 CLUT8 frame in the main pass, fog off.
class FaceSetupTest : public ::testing::Test {
 protected:
  FaceSetupTest() {
    XELK_RenderColorModel = XELK_CLUT8;
    XELK_PixelSize = XELK_ChunkyPixelSize = 1;
    XELK_RenderPhase = XELK_PhaseMain;
    XELK_RenderTypeMask = 0;
    XELK_ChunkyWidth = 320;
    XELK_ChunkyHeight = 200;
    XELK_ChunkyWidth2 = 160;
    XELK_ChunkyHeight2 = 100;
    XELK_CameraDist = kFocal;
    XELK_EnvCorrection = -0.625f;
    setDistances(kNear, kFar, kNear);
    face_.Owner = &owner_;
    for (int i = 0; i < 3; ++i) face_.Vert[i] = &corners_[i];
  }

  static void setDistances(float near1, float far1, float near2) {
    XELK_NearPlaneDistance1 = XELK_NearPlaneDistance = near1;
    XELK_FarPlaneDistance1 = XELK_FarPlaneDistance = far1;
    XELK_NearPlaneDistance2 = near2;
    XELK_NearPerspectiveParam1 = XELK_NearPerspectiveParam = kFocal / near1;
    XELK_FarPerspectiveParam1 = XELK_FarPerspectiveParam = kFocal / far1;
    XELK_NearPerspectiveParam2 = kFocal / near2;
  }

  // Places corner i where the vertex transform would: projected, with its clip code.
  void place(int i, Point p) { placeOnScreen(corners_[i], p.x, p.y, p.z); }

  void placeFace(Point a, Point b, Point c, bool clip = true) {
    place(0, a);
    place(1, b);
    place(2, c);
    face_.FaceFlags = clip ? static_cast<int32_t>(0x80000000u) : 0;
  }

  const std::vector<RecordedFace>& drawn() const { return recorder_.faces(); }

  static std::vector<float> depths(const RecordedFace& f) {
    return {f.corners[0].CamPos[2], f.corners[1].CamPos[2], f.corners[2].CamPos[2]};
  }

  FaceRecorder recorder_;
  ObjectEntity owner_{};
  Vertex corners_[3]{};
  Face face_{};
};

TEST_F(FaceSetupTest, UnclippedFaceGoesStraightToTheDispatchWithItsTextureCopied) {
  owner_.SurfaceFlags = SFTxt | SFGur;
  placeFace({-10, -10, 100}, {10, -10, 100}, {0, 10, 100}, false);
  face_.TexCoord[0] = 1.5f, face_.TexCoord[1] = 2.5f;
  face_.TexCoord[2] = 3.5f, face_.TexCoord[3] = 4.5f;
  face_.TexCoord[4] = 5.5f, face_.TexCoord[5] = 6.5f;
  face_.StencilStep = 9;
  XELK_RenderFace(&face_);
  ASSERT_EQ(drawn().size(), 1u);
  EXPECT_EQ(drawn()[0].index, SFTxt | SFGur);
  EXPECT_EQ(drawn()[0].stencilStep, 9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(corners_[i].TexRow, face_.TexCoord[2 * i]) << i;
    EXPECT_EQ(corners_[i].TexCol, face_.TexCoord[2 * i + 1]) << i;
    EXPECT_EQ(drawn()[0].corners[i].ScreenX, corners_[i].ScreenX) << i;
    EXPECT_EQ(drawn()[0].corners[i].TexCol, face_.TexCoord[2 * i + 1]) << i;
  }
}

TEST_F(FaceSetupTest, TextureCoordinatesAreCopiedOnlyForSurfacesThatReadThem) {
  Map* someMap = reinterpret_cast<Map*>(&owner_);  // only compared against null
  const struct {
    uint32_t flags;
    bool trnMap;
    bool copied;
  } cases[] = {
      {SFTxt, false, true},          {SFBmp | SFEnv, false, true},
      {SFTrn, true, true},           {SFTrn, false, false},
      {SFEnv | SFGur, true, false},  {SFTrn | SFEnv, false, false},
      {SFTrn | SFPrs, false, false}, {0, true, false},
  };
  placeFace({-10, -10, 100}, {10, -10, 100}, {0, 10, 100}, false);
  for (int i = 0; i < 6; ++i) face_.TexCoord[i] = 7.0f + i;
  for (const auto& c : cases) {
    for (Vertex& v : corners_) v.TexRow = v.TexCol = -1.0f;
    owner_.SurfaceFlags = c.flags;
    owner_.TrnMap = c.trnMap ? someMap : nullptr;
    XELK_RenderFace(&face_);
    EXPECT_EQ(corners_[2].TexRow, c.copied ? 11.0f : -1.0f) << std::hex << c.flags;
    EXPECT_EQ(corners_[2].TexCol, c.copied ? 12.0f : -1.0f) << std::hex << c.flags;
  }
}

TEST_F(FaceSetupTest, CornerLeftOfTheViewMakesAQuadrilateralWithNewCornersAtXZero) {
  owner_.SurfaceFlags = SFTxt;
  // Screen (-10, 50), (100, 20), (100, 80); depths 2, 4, 4 so that depth is not linear on screen.
  placeFace({-170.0f / 160 * 2, -50.0f / 160 * 2, 2}, {-60.0f / 160 * 4, -80.0f / 160 * 4, 4},
            {-60.0f / 160 * 4, -20.0f / 160 * 4, 4});
  const float tex[6] = {0, 0, 64, 0, 64, 64};
  std::copy(tex, tex + 6, face_.TexCoord);
  XELK_RenderFace(&face_);
  ASSERT_EQ(drawn().size(), 2u);
  // The polygon is (cut of edge 0-1, corner 1, corner 2, cut of edge 2-0), drawn as a fan from
  // the first cut.
  const Vertex& cut01 = drawn()[0].corners[0];
  const Vertex& cut20 = drawn()[1].corners[2];
  EXPECT_EQ(drawn()[1].corners[0].ScreenX, 0.0f);
  EXPECT_EQ(cut01.ScreenX, 0.0f);
  EXPECT_EQ(cut20.ScreenX, 0.0f);
  EXPECT_EQ(drawn()[0].corners[1].ScreenX, corners_[1].ScreenX);
  EXPECT_EQ(drawn()[0].corners[2].ScreenX, corners_[2].ScreenX);
  EXPECT_EQ(drawn()[1].corners[1].ScreenX, corners_[2].ScreenX);
  // x = 0 lies 10/110 of the way along each edge: y linear, depth and texture in 1/z.
  const double f = 10.0 / 110.0;
  const double w = 0.5 + f * (0.25 - 0.5);
  EXPECT_NEAR(cut01.ScreenY, 50 + f * (20 - 50), 1e-4);
  EXPECT_NEAR(cut20.ScreenY, 50 + f * (80 - 50), 1e-4);
  EXPECT_NEAR(cut01.CamPos[2], 1 / w, 1e-5);
  EXPECT_NEAR(cut01.TexRow, (f * 64 * 0.25) / w, 1e-4);
  EXPECT_NEAR(cut20.TexCol, (f * 64 * 0.25) / w, 1e-4);
}

TEST_F(FaceSetupTest, CornerNearerThanTheNearDistanceIsCutAtExactlyThatDistance) {
  owner_.SurfaceFlags = SFEnv;
  placeFace({0, 0, 0.5f}, {-2, 1, 3}, {2, 1, 3});
  corners_[0].EnvRow = 10, corners_[1].EnvRow = 70, corners_[2].EnvRow = 70;
  XELK_RenderFace(&face_);
  ASSERT_EQ(drawn().size(), 2u);
  const Vertex& n01 = drawn()[0].corners[0];  // near point on edge 0-1, from corner 0
  const Vertex& n20 = drawn()[1].corners[2];  // near point on edge 2-0, from corner 0
  EXPECT_EQ(n01.CamPos[2], kNear);
  EXPECT_EQ(n20.CamPos[2], kNear);
  // One fifth of the way from corner 0: camera (-0.4, 0.2), projected with 160 / 1.
  EXPECT_NEAR(n01.ScreenX, 160 - 0.4 * 160, 1e-3);
  EXPECT_NEAR(n01.ScreenY, 100 + 0.2 * 160, 1e-3);
  EXPECT_NEAR(n20.ScreenX, 160 + 0.4 * 160, 1e-3);
  // Environment row 10 + 60/5, then lowered by -0.625 x (ScreenY - 100).
  EXPECT_NEAR(n01.EnvRow, 22 + 0.625 * 32, 1e-3);
}

TEST_F(FaceSetupTest, FaceAcrossBothDepthLimitsIsCutByBothInTheFirstPass) {
  setDistances(10, 100, 10);
  placeFace({0, -1, 5}, {3, 0, 50}, {0, 30, 200});
  XELK_RenderFace(&face_);
  // Near cut of 0-1, corner 1, far cut of 1-2, far cut of 2-0, near cut of 2-0.
  ASSERT_EQ(drawn().size(), 3u);
  std::vector<float> z;
  for (const RecordedFace& f : drawn()) {
    for (const Vertex& v : f.corners) z.push_back(v.CamPos[2]);
  }
  EXPECT_EQ(std::count(z.begin(), z.end(), 10.0f), 4);   // both near cuts, in two fans
  EXPECT_EQ(std::count(z.begin(), z.end(), 100.0f), 4);  // both far cuts
  EXPECT_EQ(std::count(z.begin(), z.end(), 50.0f), 1);
}

TEST_F(FaceSetupTest, LightIsInterpolatedFieldByField) {
  XELK_RenderColorModel = XELK_RGB15;
  placeFace({0, 0, 10}, {0, 0, 10}, {0, 0, 10});
  // Corner 0 at x -319, the others at x 319: the left border lies half-way along both edges.
  const float screen[3][2] = {{-319, 99.5f}, {319, 0}, {319, 199}};
  for (int i = 0; i < 3; ++i) {
    corners_[i].ScreenX = screen[i][0];
    corners_[i].ScreenY = screen[i][1];
    corners_[i].ClipCode = i == 0 ? 0x01 : 0;
  }
  corners_[0].Light = 0x00FF0000;
  corners_[1].Light = corners_[2].Light = 0x000000FF;
  XELK_RenderFace(&face_);
  ASSERT_EQ(drawn().size(), 2u);
  // Each field moves half-way on its own: 127 red and 127 blue, nothing borrowed across fields.
  EXPECT_EQ(drawn()[0].corners[0].Light, 0x007F007F);
  EXPECT_EQ(drawn()[1].corners[2].Light, 0x007F007F);
}

TEST_F(FaceSetupTest, EveryFanCornerLiesInsideTheView) {
  const struct {
    const char* label;
    Point a, b, c;
  } cases[] = {
      {"covers the whole view", {-1000, -1000, 10}, {1000, -1000, 10}, {0, 1000, 10}},
      {"crosses left and bottom", {-30, 5, 10}, {5, 30, 12}, {8, -2, 9}},
      {"crosses right and top", {30, -5, 10}, {-5, -30, 12}, {-8, 2, 9}},
      {"corner behind the eye", {0, 0, -5}, {-10, 2, 20}, {10, 3, 20}},
      {"thin sliver at the border", {-10, 0, 10}, {-9.99f, 6, 10}, {-10.01f, -6, 10}},
  };
  for (const auto& c : cases) {
    recorder_.clear();
    placeFace(c.a, c.b, c.c);
    XELK_RenderFace(&face_);
    for (const RecordedFace& f : drawn()) {
      for (const Vertex& v : f.corners) {
        EXPECT_GE(v.ScreenX, 0.0f) << c.label;
        EXPECT_LE(v.ScreenX, 319.0f) << c.label;
        EXPECT_GE(v.ScreenY, 0.0f) << c.label;
        EXPECT_LE(v.ScreenY, 199.0f) << c.label;
        EXPECT_GE(v.CamPos[2], kNear) << c.label;
      }
    }
  }
  // The view-filling triangle leaves the view's rectangle, at least two fan triangles.
  recorder_.clear();
  placeFace(cases[0].a, cases[0].b, cases[0].c);
  XELK_RenderFace(&face_);
  EXPECT_GE(drawn().size(), 2u);
}

// Faces of every shape and place, also behind the eye and beyond both distances: what reaches a
// rasterizer lies inside the view and between the distances.
TEST_F(FaceSetupTest, ArbitraryFacesReachTheRasterizerOnlyInsideTheView) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> lateral(-3000.0f, 3000.0f);
  std::uniform_real_distribution<float> depth(-50.0f, 1500.0f);
  std::uniform_int_distribution<int> snap(0, 3);
  auto coordinate = [&](float exact) { return snap(random) == 0 ? exact : lateral(random); };
  for (int n = 0; n < 20000; ++n) {
    recorder_.clear();
    Point p[3];
    for (Point& q : p) {
      q.z = snap(random) == 0 ? (snap(random) < 2 ? kNear : kFar) : depth(random);
      q.x = coordinate(q.z > 0 ? -160.0f * q.z / kFocal : 0.0f);  // on the left border
      q.y = coordinate(q.z > 0 ? 99.0f * q.z / kFocal : 0.0f);    // on the bottom border
    }
    placeFace(p[0], p[1], p[2]);
    XELK_RenderFace(&face_);
    for (const RecordedFace& f : drawn()) {
      for (const Vertex& v : f.corners) {
        ASSERT_TRUE(v.ScreenX >= 0.0f && v.ScreenX <= 319.0f) << n << " x " << v.ScreenX;
        ASSERT_TRUE(v.ScreenY >= 0.0f && v.ScreenY <= 199.0f) << n << " y " << v.ScreenY;
        // Depth is interpolated in 1/z along the borders, so it may miss a limit by rounding.
        ASSERT_TRUE(v.CamPos[2] >= kNear * 0.9999f && v.CamPos[2] <= kFar * 1.0001f)
            << n << " z " << v.CamPos[2];
      }
    }
  }
}

TEST_F(FaceSetupTest, PolygonLeftWithTwoCornersOrFewerDrawsNothing) {
  // Beyond the top-left corner of the view without sharing one clip bit.
  placeFace({-170.0f / 16, -95.0f / 16, 10}, {-155.0f / 16, -110.0f / 16, 10},
            {-170.0f / 16, -110.0f / 16, 10});
  XELK_RenderFace(&face_);
  EXPECT_TRUE(drawn().empty());
}

TEST_F(FaceSetupTest, FanRecordsCarryOwnerSliceOffsetAndStencilStep) {
  owner_.SurfaceFlags = SFVolume;
  face_.StencilStep = 255;
  face_.FaceEdges[0] = reinterpret_cast<Edge*>(uintptr_t{0x1234});
  placeFace({-30, 5, 10}, {5, 30, 12}, {8, -2, 9});
  XELK_RenderFace(&face_);
  ASSERT_FALSE(drawn().empty());
  for (const RecordedFace& f : drawn()) {
    EXPECT_EQ(f.owner, &owner_);
    EXPECT_EQ(f.stencilStep, 255);
    EXPECT_EQ(f.firstEdgeWord, face_.FaceEdges[0]);
  }
}

class FogSplitTest : public FaceSetupTest {
 protected:
  FogSplitTest() {
    XELK_RenderTypeMask = XELK_RTFog;
    setDistances(kNear, kFar, 50.0f);
  }

  void expectStateRestored(const std::array<uint16_t, 3>& codes) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(corners_[i].ClipCode, codes[i]) << i;
    EXPECT_EQ(XELK_NearPlaneDistance, kNear);
    EXPECT_EQ(XELK_NearPerspectiveParam, kFocal / kNear);
    EXPECT_EQ(XELK_FarPlaneDistance, kFar);
    EXPECT_EQ(XELK_FarPerspectiveParam, kFocal / kFar);
  }

  std::array<uint16_t, 3> codes() const {
    return {corners_[0].ClipCode, corners_[1].ClipCode, corners_[2].ClipCode};
  }
};

TEST_F(FogSplitTest, FaceAcrossTheFogDistanceIsDrawnFarPieceFirst) {
  placeFace({0, -5, 40}, {-5, 5, 60}, {5, 5, 60}, false);
  const auto before = codes();
  XELK_RenderFace(&face_);
  // Beyond 50: a quadrilateral in two fans; nearer than 50: one triangle.
  ASSERT_EQ(drawn().size(), 3u);
  for (int k = 0; k < 2; ++k) {
    for (float z : depths(drawn()[k])) EXPECT_GE(z, 50.0f) << k;
  }
  for (float z : depths(drawn()[2])) EXPECT_LE(z, 50.0f);
  EXPECT_EQ(drawn()[2].index, XELK_RTFog);
  expectStateRestored(before);
}

TEST_F(FogSplitTest, CornerNearerThanTheNearDistanceStaysCutAtIt) {
  placeFace({0, -0.05f, 0.5f}, {-5, 5, 60}, {5, 5, 60}, true);
  const auto before = codes();
  ASSERT_EQ(before[0], 0x10);
  XELK_RenderFace(&face_);
  ASSERT_EQ(drawn().size(), 4u);
  for (int k = 0; k < 2; ++k) {
    for (float z : depths(drawn()[k])) {
      EXPECT_GE(z, 50.0f) << k;
      EXPECT_LE(z, 60.0f) << k;
    }
  }
  for (int k = 2; k < 4; ++k) {
    for (float z : depths(drawn()[k])) {
      EXPECT_GE(z, kNear) << k;
      EXPECT_LE(z, 50.0f) << k;
    }
  }
  expectStateRestored(before);
}

TEST_F(FogSplitTest, FaceOnOneSideOrFogWithoutItsOwnDistanceIsDrawnOnce) {
  const struct {
    const char* label;
    float near2;
    uint32_t mask;
    std::array<float, 3> z;
  } cases[] = {
      {"all corners beyond", 50.0f, XELK_RTFog, {60, 50, 70}},
      {"all corners in front", 50.0f, XELK_RTFog, {30, 40, 49}},
      {"same near distance", kNear, XELK_RTFog, {40, 60, 60}},
      {"fog off", 50.0f, 0, {40, 60, 60}},
  };
  for (const auto& c : cases) {
    recorder_.clear();
    setDistances(kNear, kFar, c.near2);
    XELK_RenderTypeMask = c.mask;
    placeFace({0, -5, c.z[0]}, {-5, 5, c.z[1]}, {5, 5, c.z[2]}, false);
    XELK_RenderFace(&face_);
    ASSERT_EQ(drawn().size(), 1u) << c.label;
    EXPECT_EQ(depths(drawn()[0]), (std::vector<float>{c.z[0], c.z[1], c.z[2]})) << c.label;
  }
}

// A fog distance outside the span the clipper keeps cuts nothing visible: the face is clipped
// once, as without fog, and no piece comes nearer than the near distance.
TEST_F(FogSplitTest, FogDistanceOutsideNearAndFarSplitsNothing) {
  const struct {
    const char* label;
    float near2;
  } cases[] = {
      {"fog from the eye", 0.0f},
      {"fog starts before the near distance", 0.5f},
      {"fog starts at the near distance", kNear},
      {"fog starts beyond the far distance", 2000.0f},
  };
  const Point a{0, -0.05f, -0.2f}, b{-5, 5, 0.999f}, c{5, 5, 2500};
  setDistances(kNear, kFar, kNear);
  placeFace(a, b, c);
  XELK_RenderFace(&face_);
  std::vector<std::vector<float>> unsplit;
  for (const RecordedFace& f : drawn()) unsplit.push_back(depths(f));
  ASSERT_FALSE(unsplit.empty());
  for (const auto& test : cases) {
    recorder_.clear();
    setDistances(kNear, kFar, test.near2);
    placeFace(a, b, c);
    XELK_RenderFace(&face_);
    std::vector<std::vector<float>> pieces;
    for (const RecordedFace& f : drawn()) pieces.push_back(depths(f));
    EXPECT_EQ(pieces, unsplit) << test.label;
  }
}

}  // namespace

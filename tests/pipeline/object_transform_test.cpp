/*
 * Checks the vertex, face normal and light transforms against positions and clip codes worked out
 * by hand for one small view. The object fixture holds a single zero-initialised vertex with
 * identity matrices; its helpers write that vertex, run the transform and return the same vertex
 * for checking. Fields a helper does not write therefore carry over from one case to the next, and
 * some tests use this to show what a transform leaves alone. The derived fixture adds normals, a
 * table with recognisable entries and the ambient light globals, which its tests set before each
 * transform.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "pipeline/clip_code.h"
#include "pipeline/light_transform.h"
#include "pipeline/matrix.h"
#include "pipeline/object_transform.h"
#include "tests/pipeline/frame_state.h"
#include "tests/support/scoped_global.h"
#include "shading/module_tables.h"
#include "xelk/entity.h"
#include "xelk/memory.h"

namespace {

// A 320 × 200 view with a 90 degree field of view: projection distance 160, centre (160, 100),
// near distance 1, far distance 1000.
class Transforms : public ::testing::Test {
 protected:
  // The zeroed allocation leaves Faces null and FaceCount 0. The face normal test allocates its
  // own face and leaves the freeing to TearDown.
  void SetUp() override {
    object_ = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
    object_->Kind = XELK_KindObject;
    object_->VertexCount = 1;
    object_->Vertices = static_cast<Vertex*>(XELK_calloc(1, sizeof(Vertex)));
    IdentityMatrix(object_->Matrix);
    IdentityMatrix(object_->NormalMatrix);
  }
  void TearDown() override {
    XELK_free(object_->Vertices);
    XELK_free(object_->Faces);
    XELK_free(object_);
  }
  // Returns the fixture's one vertex, so a later call overwrites what an earlier reference shows.
  Vertex& project(std::array<float, 3> p) {
    Vertex& v = object_->Vertices[0];
    for (int i = 0; i < 3; ++i) v.Position[i] = p[i];
    XELK_TransformObjectV(object_);
    return v;
  }

  FrameStateScope frame_{320, 200, 160.0f, 1.0f, 1000.0f};
  ObjectEntity* object_ = nullptr;
};

TEST_F(Transforms, VerticesAreProjectedAndGetTheirClipCodes) {
  struct Case {
    const char* name;
    std::array<float, 3> p;
    float screenX, screenY;
    uint16_t code;
  };
  // A screen position is the centre plus the camera position times k, with k = 160 / z: (1, 1, 10)
  // gives k = 16 and so (176, 116). Nearer than the near distance k is held at 100, so (1, 1, -1)
  // lands on (260, 200), one row below the last. Both distances themselves count as inside, and so
  // do columns 0 and 319 and rows 0 and 199; half a pixel further out is clipped.
  const Case cases[] = {
      {"inside", {1, 1, 10}, 176, 116, 0},
      {"on the near distance", {0, 0, 1}, 160, 100, 0},
      {"nearer than the near distance", {0, 0, 0.5f}, 160, 100, kClipNear},
      {"behind the camera: k = 100", {1, 1, -1}, 260, 200, kClipNear | kClipBottom},
      {"at the camera: k = 100", {-2, -1, 0}, -40, 0, kClipNear | kClipLeft},
      {"on the far distance", {0, 0, 1000}, 160, 100, 0},
      {"beyond the far distance", {0, 0, 1001}, 160, 100, kClipFar},
      {"half a pixel past the right column", {159.5f, 0, 160}, 319.5f, 100, kClipRight},
      {"on the right column", {159, 0, 160}, 319, 100, 0},
      {"half a pixel left of column 0", {-160.5f, 0, 160}, -0.5f, 100, kClipLeft},
      {"on column 0", {-160, 0, 160}, 0, 100, 0},
      {"half a pixel above row 0", {0, -100.5f, 160}, 160, -0.5f, kClipTop},
      {"half a pixel below the last row", {0, 99.5f, 160}, 160, 199.5f, kClipBottom},
      {"on the last row", {0, 99, 160}, 160, 199, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vertex& v = project(c.p);
    EXPECT_FLOAT_EQ(v.ScreenX, c.screenX);
    EXPECT_FLOAT_EQ(v.ScreenY, c.screenY);
    EXPECT_EQ(v.ClipCode, c.code);
    EXPECT_EQ(v.CamPos[2], c.p[2]);
  }
}

TEST_F(Transforms, VertexTransformUsesTheMatrixAndClearsOnlyTheLightEffectBits) {
  CreateTranslationMatrix(object_->Matrix, 0, 0, 9);
  // Bits 0 and 1 are cleared and the rest stay, so 0xF7 becomes 0xF4. The old clip code, in
  // contrast, has to be replaced as a whole: a transform that only added bits would leave 0x3F.
  object_->Vertices[0].VertexFlags = 0xF7;
  object_->Vertices[0].ClipCode = 0x3F;
  const Vertex& v = project({1, 1, 1});
  EXPECT_EQ(v.CamPos[2], 10.0f);
  EXPECT_FLOAT_EQ(v.ScreenX, 176);
  EXPECT_EQ(v.VertexFlags, 0xF4u);
  EXPECT_EQ(v.ClipCode, 0);
}

TEST_F(Transforms, FaceNormalsTurnWithTheNormalMatrixAndGiveThePlaneDistance) {
  // A quarter turn takes the normal (0, 0, 1) to (1, 0, 0), so the plane distance, the dot product
  // with the corner (3, 4, 5), is 3. The comparisons allow a small error because the cosine of a
  // rounded quarter turn need not be exactly 0.
  CreateHRotMatrix(object_->NormalMatrix, 3.14159265358979323846 / 2);
  object_->FaceCount = 1;
  object_->Faces = static_cast<Face*>(XELK_calloc(1, sizeof(Face)));
  Face& f = object_->Faces[0];
  Vertex& corner = object_->Vertices[0];
  // With one vertex at all three corners it makes no difference which corner the distance is taken
  // from.
  f.Vert[0] = f.Vert[1] = f.Vert[2] = &corner;
  f.Normal[2] = 1;
  // The camera position is written by hand since no vertex transform runs here. The face transform
  // reads it, so a caller has to transform the vertices first.
  corner.CamPos[0] = 3;
  corner.CamPos[1] = 4;
  corner.CamPos[2] = 5;
  XELK_TransformFaceNormals(object_);
  EXPECT_NEAR(f.CamNormal[0], 1, 1e-6);
  EXPECT_NEAR(f.CamNormal[1], 0, 1e-6);
  EXPECT_NEAR(f.CamNormal[2], 0, 1e-6);
  EXPECT_NEAR(f.PlaneDist, 3, 1e-5);
}

TEST_F(Transforms, LightsAreProjectedOrMarkedBeyondTheNearAndFarDistances) {
  struct Case {
    const char* name;
    std::array<float, 3> p;
    uint32_t code;
    float screenX, screenY, camZ;  // the old values 7, 8, 9 where the light is not projected
  };
  // Unlike a vertex, a light exactly on the near or far distance is already marked, and then its
  // screen position and CamZ stay untouched. A light off the sides of the view is marked but still
  // projected: (160, 0, 160) gives column 320, the first one outside.
  const Case cases[] = {
      {"inside", {1, 1, 10}, 0, 176, 116, 10},
      {"on the near distance", {1, 1, 1}, 0x40000000, 7, 8, 9},
      {"behind the camera", {1, 1, -5}, 0x40000000, 7, 8, 9},
      {"on the far distance", {1, 1, 1000}, 0x80000000, 7, 8, 9},
      {"on column 320", {160, 0, 160}, 0x08000000, 320, 100, 160},
      {"on column 319", {159, 0, 160}, 0, 319, 100, 160},
      {"left", {-161, 0, 160}, 0x04000000, -1, 100, 160},
      {"on row 200", {0, 100, 160}, 0x20000000, 160, 200, 160},
      {"above", {0, -101, 160}, 0x10000000, 160, -1, 160},
  };
  auto* light = static_cast<LightEntity*>(XELK_calloc(1, sizeof(LightEntity)));
  light->Kind = XELK_KindLight;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    light->ScreenX = 7;
    light->ScreenY = 8;
    light->CamZ = 9;
    // The top six bits hold the clip code and must be replaced; 0x03000005 lies below them and
    // must survive in each case.
    light->LightFlags = 0xFC000000 | 0x03000005;  // an old clip code and bits of the light's own
    for (int i = 0; i < 3; ++i) light->Matrix[3][i] = c.p[i];
    XELK_TransformLight(light);
    EXPECT_EQ(light->LightFlags, 0x03000005 | c.code);
    EXPECT_FLOAT_EQ(light->ScreenX, c.screenX);
    EXPECT_FLOAT_EQ(light->ScreenY, c.screenY);
    EXPECT_FLOAT_EQ(light->CamZ, c.camZ);
  }
  XELK_free(light);
}

// The vertex transform with normals: a fake arc-sine table whose entry k is 1000 + k shows
// which entry each coordinate came from.
class NormalTransforms : public Transforms {
 protected:
  Vertex& transform(std::array<float, 3> p, std::array<float, 3> n) {
    Vertex& v = object_->Vertices[0];
    for (int i = 0; i < 3; ++i) {
      v.Position[i] = p[i];
      v.Normal[i] = n[i];
    }
    XELK_TransformObjectVN(object_);
    return v;
  }

  // Declared before arcSine_, which takes its address: members are built in this order and
  // destroyed in reverse, so the table outlives the pointer's scope.
  std::array<int32_t, 256> table_ = [] {
    std::array<int32_t, 256> table{};
    for (int k = 0; k < 256; ++k) table[k] = 1000 + k;
    return table;
  }();
  ScopedGlobal<int32_t*> arcSine_{XELK_ArcSineTable, table_.data()};
  ScopedGlobal<float> envCorrection_{XELK_EnvCorrection, -0.625f};
  // Set by the cases themselves.
  ScopedGlobal<uint32_t> model_{XELK_RenderColorModel};
  ScopedGlobal<int32_t> bright_{XELK_GlobalAmbientBright};
  ScopedGlobal<float> scale_{XELK_GlobalAmbientScale};
  ScopedGlobal<uint32_t> color_{XELK_GlobalAmbientColor};
  ScopedGlobal<int32_t> red_{XELK_GlobalAmbientR}, green_{XELK_GlobalAmbientG},
      blue_{XELK_GlobalAmbientB};
};

TEST_F(NormalTransforms, EnvironmentCoordinatesComeFromTheNormalAndTheScreenOffset) {
  object_->SurfaceFlags = SFEnv;
  struct Case {
    const char* name;
    std::array<float, 3> p, n;
    float envRow, envCol;
  };
  // The column comes from the normal's x and the row from its y: entry 128 plus the part truncated
  // toward zero, less the corrected screen offset. So -50.9 reads entry 78, giving 1078, where
  // rounding down would give 1077. In the last case the row is 1000 too, although that normal's y
  // is 0, because NaN times the matrix's zeros is NaN.
  const Case cases[] = {
      // Offsets 16 and 32 pixels from the centre: -10 and -20 after the correction.
      {"facing the camera", {1, 2, 10}, {0, 0, -127}, 1128 + 20, 1128 + 10},
      {"normal parts truncated", {0, 0, 10}, {100.9f, -50.9f, 0}, 1128 - 50, 1128 + 100},
      {"nearer than the near distance: no offset", {1, 2, 0.5f}, {127, 127, 0}, 1255, 1255},
      {"the table's first entry", {0, 0, 10}, {-127, -127, 0}, 1001, 1001},
      // Longer normals than the engine makes are held to the table's ends.
      {"over-long normal", {0, 0, 10}, {500, -500, 0}, 1000, 1255},
      {"undefined normal", {0, 0, 10}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vertex& v = transform(c.p, c.n);
    EXPECT_EQ(v.EnvRow, c.envRow);
    EXPECT_EQ(v.EnvCol, c.envCol);
  }
  // Without the table the coordinates are left as they were.
  XELK_ArcSineTable = nullptr;
  // A value the table cannot give: with the table in place this normal would set the row to 1128.
  object_->Vertices[0].EnvRow = 5;
  EXPECT_EQ(transform({0, 0, 10}, {0, 0, -127}).EnvRow, 5);
}

TEST_F(NormalTransforms, GouraudVerticesGetWholeNumberNormalsAndTheClutAmbientSeed) {
  XELK_RenderColorModel = 0;
  struct Case {
    const char* name;
    int32_t bright;
    bool baseLight;
    float base, scale;
    int32_t light;
  };
  // The seed is the ambient brightness plus the scaled base light, held to 6..254. A scaled base
  // of 0.5 adds 127, so 20 becomes 147. The first case has a base of 0.9 but no flag, which shows
  // that the base light is then ignored.
  const Case cases[] = {
      {"ambient only", 127, false, 0.9f, 1, 127},
      {"ambient 0 rises to 6", 0, false, 0, 1, 6},
      {"ambient 5 rises to 6", 5, false, 0, 1, 6},
      {"base light scaled", 20, true, 0.5f, 1, 20 + 127},
      {"base light with scale 0.5", 20, true, 1.0f, 0.5f, 20 + 127},
      {"above 254", 100, true, 1.0f, 2, 254},
      {"negative base light", 100, true, -1.0f, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    object_->SurfaceFlags = SFGur | (c.baseLight ? uint32_t{SFBaseLight} : 0u);
    XELK_GlobalAmbientBright = c.bright;
    XELK_GlobalAmbientScale = c.scale;
    // In this colour model the field holds the bits of a float; in the RGB test below it is a
    // packed colour.
    object_->Vertices[0].BaseLight = std::bit_cast<uint32_t>(c.base);
    const Vertex& v = transform({0, 0, 10}, {10.7f, -20.2f, -30.5f});
    EXPECT_EQ(v.Light, c.light);
    // x and y lose their fractions toward zero, while z keeps its -30.5.
    EXPECT_EQ(v.CamNormal[0], 10.0f);
    EXPECT_EQ(v.CamNormal[1], -20.0f);
    EXPECT_EQ(v.CamNormal[2], -30.5f);
  }
}

TEST_F(NormalTransforms, RgbSeedScalesEachChannelOfTheBaseLightOnTheAmbientColour) {
  XELK_RenderColorModel = 1;
  XELK_GlobalAmbientColor = 0x101010;
  // The same ambient light as the packed colour above. The two have to agree, or the expected
  // values would depend on which one is read.
  XELK_GlobalAmbientR = XELK_GlobalAmbientG = XELK_GlobalAmbientB = 0x10;
  struct Case {
    const char* name;
    bool baseLight;
    uint32_t base;
    float scale;
    int32_t light;
  };
  // Each channel is scaled, added to 0x10 and clamped by itself: 0x80 halved is 0x40, plus 0x10 is
  // 0x50. At scale 4 the red stops at 0xFF without carrying into its neighbours.
  const Case cases[] = {
      {"ambient colour", false, 0xFFFFFF, 1, 0x101010},
      {"half the base light", true, 0x804020, 0.5f, 0x503020},
      {"clamped at 255", true, 0xFF0000, 4, 0xFF1010},
      {"clamped at 0", true, 0xFF0000, -1, 0x001010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    object_->SurfaceFlags = SFGur | (c.baseLight ? uint32_t{SFBaseLight} : 0u);
    XELK_GlobalAmbientScale = c.scale;
    object_->Vertices[0].BaseLight = c.base;
    EXPECT_EQ(transform({0, 0, 10}, {0, 0, -127}).Light, c.light);
  }
}

TEST_F(NormalTransforms, ObjectsWithoutGouraudKeepTheirCameraNormalsAndLight) {
  object_->SurfaceFlags = SFEnv;
  Vertex& v = object_->Vertices[0];
  // Marker values: a Gouraud transform would replace them, the normal's x with 50. The projected
  // ScreenX at the end shows that the transform did run.
  v.Light = 77;
  v.CamNormal[0] = 3;
  transform({0, 0, 10}, {50, 0, 0});
  EXPECT_EQ(v.Light, 77);
  EXPECT_EQ(v.CamNormal[0], 3);
  EXPECT_FLOAT_EQ(v.ScreenX, 160);
}

}  // namespace

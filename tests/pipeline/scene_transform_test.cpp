/*
 * Checks what XELK_TransformScene leaves behind: the published frame globals, the camera-space
 * data in vertices, faces and lights, and the sorted depth list in the scene. A typical test adds
 * entities to a zeroed scene, sets flags, calls transform(), which sizes the depth buffer before
 * it runs the transform, and compares the results with numbers worked out by hand. Tables of cases
 * that add entities call TearDown and SetUp after each case, so that no earlier entity counts in
 * the next list; the tests of the globals keep one scene and change its fields between runs.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "scene/render_state.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_transform.h"
#include "xelk/xview.h"

namespace {

using Screen = std::array<float, 2>;

// A scene, its camera at the origin looking along +z with a 90 degree field of view, and a
// 320 × 200 view: a point (x, y, 160) lands on the screen at (160 + x, 100 + y).
class SceneTransform : public ::testing::Test {
 protected:
  // The camera is not linked into the scene's entity list, so it is passed to each transform and
  // freed on its own. The pixel buffer has one byte per pixel.
  void SetUp() override {
    scene_ = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
    scene_->NearPlane = 1;
    scene_->FarPlane = 32768;
    camera_ = static_cast<CameraEntity*>(XELK_calloc(1, sizeof(CameraEntity)));
    camera_->Kind = XELK_KindCamera;
    camera_->FieldOfView = 90;
    view_ = static_cast<XView*>(XELK_calloc(1, sizeof(XView)));
    view_->Width = 320;
    view_->Height = 200;
    view_->Chunky = XELK_malloc(320 * 200);
  }
  // The depth buffer goes first, while the scene that holds it still exists. Each entity is
  // unhooked before it is freed, because its Next cannot be read afterwards.
  void TearDown() override {
    XELK_FreeDeepBuffer(scene_);
    while (Entity* e = scene_->Entities) {
      scene_->Entities = e->Next;
      if (e->Kind == XELK_KindObject) {
        XELK_free(static_cast<ObjectEntity*>(e)->Vertices);
        XELK_free(static_cast<ObjectEntity*>(e)->Faces);
      }
      XELK_free(e);
    }
    XELK_free(view_->Chunky);
    XELK_free(view_);
    XELK_free(camera_);
    XELK_free(scene_);
  }
  // Adds at the tail, so the list keeps the order of the calls, and keeps EntityCount in step with
  // it.
  void append(Entity* e) {
    Entity** tail = &scene_->Entities;
    while (*tail != nullptr) tail = &(*tail)->Next;
    *tail = e;
    ++scene_->EntityCount;
  }
  // An object of one triangle per corner triple, each corner given by its screen position at
  // depth z (160 by default).
  ObjectEntity* addObject(const std::vector<std::array<Screen, 3>>& faces,
                          uint32_t surfaceFlags = 0, float z = 160) {
    auto* o = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
    o->Kind = XELK_KindObject;
    o->Flags = EFVisible;
    o->SurfaceFlags = surfaceFlags;
    o->Scale[0] = o->Scale[1] = o->Scale[2] = 1;
    o->VertexCount = static_cast<uint32_t>(faces.size() * 3);
    o->Vertices = static_cast<Vertex*>(XELK_calloc(o->VertexCount, sizeof(Vertex)));
    o->FaceCount = static_cast<uint32_t>(faces.size());
    o->Faces = static_cast<Face*>(XELK_calloc(o->FaceCount, sizeof(Face)));
    for (size_t f = 0; f < faces.size(); ++f) {
      for (int c = 0; c < 3; ++c) {
        Vertex& v = o->Vertices[f * 3 + c];
        // Undoes the projection 160 + x * 160 / z, so a corner keeps its screen position at
        // whatever depth is given: screen x 10 needs -150 at depth 160 and -937.5 at depth 1000.
        v.Position[0] = (faces[f][c][0] - 160) * z / 160;
        v.Position[1] = (faces[f][c][1] - 100) * z / 160;
        v.Position[2] = z;
        o->Faces[f].Vert[c] = &v;
      }
      o->Faces[f].Owner = o;
    }
    append(o);
    return o;
  }
  LightEntity* addLight(std::array<float, 3> position) {
    auto* l = static_cast<LightEntity*>(XELK_calloc(1, sizeof(LightEntity)));
    l->Kind = XELK_KindLight;
    l->Flags = EFVisible;
    l->Scale[0] = l->Scale[1] = l->Scale[2] = 1;
    for (int i = 0; i < 3; ++i) l->Position[i] = position[i];
    append(l);
    return l;
  }
  // The buffer is sized for what the scene holds at this moment, so entities have to be added
  // before the call.
  void transform() {
    ASSERT_EQ(XELK_AllocDeepBuffer(scene_), 1u);
    XELK_TransformScene(scene_, camera_, view_);
  }
  std::vector<void*> items() const {
    std::vector<void*> items;
    for (uint32_t i = 0; i < scene_->DeepCount; ++i) items.push_back(scene_->DeepBuffer[i].Item);
    return items;
  }

  Scene* scene_ = nullptr;
  CameraEntity* camera_ = nullptr;
  XView* view_ = nullptr;
};

TEST_F(SceneTransform, PublishesTheFrameStateFromSceneCameraAndView) {
  transform();
  EXPECT_EQ(XELK_ChunkyWidth, 320);
  EXPECT_EQ(XELK_ChunkyHeight, 200);
  EXPECT_EQ(XELK_ChunkyWidth2, 160);
  EXPECT_EQ(XELK_ChunkyHeight2, 100);
  EXPECT_EQ(XELK_FieldOfView, 90.0f);
  // Half the width over the tangent of half the field of view, 160 / tan 45°. The perspective
  // parameters below are this number divided by the plane distances.
  EXPECT_EQ(XELK_CameraDist, 160.0f);
  EXPECT_EQ(XELK_EnvCorrection, -0.625f);
  EXPECT_EQ(XELK_Chunky, view_->Chunky);
  EXPECT_EQ(static_cast<void*>(XELK_Chunky8), view_->Chunky);
  EXPECT_EQ(static_cast<void*>(XELK_Chunky16), view_->Chunky);
  EXPECT_EQ(XELK_NearPlaneDistance, 1.0f);
  EXPECT_EQ(XELK_FarPlaneDistance, 32768.0f);
  EXPECT_EQ(XELK_NearPerspectiveParam, 160.0f);
  EXPECT_EQ(XELK_FarPerspectiveParam, 160.0f / 32768.0f);

  // Blend mode draws into the second buffer.
  std::vector<uint8_t> second(320 * 200);
  view_->Flags = 1;
  view_->Buffer2 = second.data();
  transform();
  EXPECT_EQ(XELK_Chunky, second.data());
}

// The brightness is multiplied by 255 and cut: 0.5 gives 127.5, kept as 127, and that byte fills
// all three channels as 0x7F7F7F. The scale of 0.75 is published separately and does not enter the
// product, which would otherwise be 95.
TEST_F(SceneTransform, AmbientValuesAreTruncatedFromTheBrightness) {
  struct Case {
    float brightness;
    int32_t bright;
    uint32_t color;
  };
  for (const Case& c : {Case{0.5f, 127, 0x7F7F7F}, Case{1.0f, 255, 0xFFFFFF}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.brightness);
    scene_->AmbientBrightness = c.brightness;
    scene_->AmbientScale = 0.75f;
    transform();
    EXPECT_EQ(XELK_GlobalAmbientBright, c.bright);
    EXPECT_EQ(XELK_GlobalAmbientColor, c.color);
    EXPECT_EQ(scene_->AmbientColor, c.color);
    EXPECT_EQ(XELK_GlobalAmbientR, c.bright);
    EXPECT_EQ(XELK_GlobalAmbientG, c.bright);
    EXPECT_EQ(XELK_GlobalAmbientB, c.bright);
    EXPECT_EQ(XELK_GlobalAmbientScale, 0.75f);
  }
}

TEST_F(SceneTransform, NearAndFarDistancesFollowTheFogFlagsOnlyWithFogOn) {
  struct Case {
    const char* name;
    uint32_t flags;
    float nearPlane;
    float near1, far1, near2, nearParam1, nearParam2;
    float minFog, maxFog;
  };
  // Fog from 50 to 500, levels 0.5 and 1.0 in 16.16.
  const Case cases[] = {
      {"fog off, flags ignored", 0x30000, 2, 2, 32768, 2, 80, 80, 127.5f, 255},
      {"fog on, no flags", 0x1000, 2, 2, 32768, 2, 80, 80, 127.5f, 255},
      {"fog on, far flag", 0x1000 | 0x20000, 2, 2, 500, 2, 80, 80, 127.5f, 255},
      {"fog on, near flag", 0x2000 | 0x10000, 2, 2, 32768, 50, 80, 3.2f, 127.5f, 255},
      {"near plane 0", 0, 0, 0, 32768, 0, 100, 100, 127.5f, 255},
  };
  scene_->FogMinDistance = 50;
  scene_->FogMaxDistance = 500;
  scene_->FogMinLevel = 0x8000;
  scene_->FogMaxLevel = 0x10000;
  scene_->FogColor = 0x123456;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_->Flags = c.flags;
    scene_->NearPlane = c.nearPlane;
    transform();
    EXPECT_EQ(XELK_NearPlaneDistance1, c.near1);
    EXPECT_EQ(XELK_FarPlaneDistance1, c.far1);
    EXPECT_EQ(XELK_NearPlaneDistance2, c.near2);
    EXPECT_FLOAT_EQ(XELK_NearPerspectiveParam1, c.nearParam1);
    EXPECT_FLOAT_EQ(XELK_NearPerspectiveParam2, c.nearParam2);
    EXPECT_FLOAT_EQ(XELK_FarPerspectiveParam1, 160.0f / c.far1);
    EXPECT_EQ(XELK_NearPlaneDistance, c.near1);
    EXPECT_EQ(XELK_FarPlaneDistance, c.far1);
    EXPECT_EQ(XELK_NearPerspectiveParam, XELK_NearPerspectiveParam1);
    EXPECT_EQ(XELK_FarPerspectiveParam, XELK_FarPerspectiveParam1);
    EXPECT_EQ(XELK_MinFogDistance, 50.0f);
    EXPECT_EQ(XELK_MaxFogDistance, 500.0f);
    // Fog levels are scaled to 255 but keep their fraction, unlike the ambient value: 0x8000
    // stands for 0.5 and gives 127.5.
    EXPECT_FLOAT_EQ(XELK_MinFogLevel, c.minFog);
    EXPECT_FLOAT_EQ(XELK_MaxFogLevel, c.maxFog);
    EXPECT_EQ(XELK_FogColor, 0x123456u);
  }
}

TEST_F(SceneTransform, FogTablesArePublishedOnlyWithFogOn) {
  std::vector<uint8_t> index(32768), table(65536), before(16);
  LUT fog{};
  fog.Table = table.data();
  scene_->FogIndexTable = index.data();
  scene_->FogLUT = &fog;
  // A marker address: if the pointer still holds it, the transform did not write there.
  XELK_FogLUTdata = before.data();
  transform();
  // The index table is published with fog off too; it is the LUT's data that waits for fog.
  EXPECT_EQ(XELK_FogIndexTable, index.data());
  EXPECT_EQ(XELK_FogLUTdata, before.data());  // fog off: left as it was
  scene_->Flags = 0x1000;
  transform();
  EXPECT_EQ(XELK_FogLUTdata, table.data());
  scene_->FogLUT = nullptr;  // fog on without a table: the last one stays
  transform();
  EXPECT_EQ(XELK_FogLUTdata, table.data());
}

TEST_F(SceneTransform, FacesAreCulledOnTheirClipCodesAndTurnedAwayOnesRejected) {
  struct Case {
    const char* name;
    std::array<Screen, 3> corners;
    uint32_t surfaceFlags;
    bool added, clipped;
  };
  // Screen y grows downwards, and a face is turned towards the camera when the cross product of
  // its two edges from the first corner is negative: edges (0, 1) and (1, 0) give -1 and are kept,
  // the other order gives +1 and is rejected unless two-sided, and zero is rejected as well. A
  // face is culled when all its corners lie outside the same border; corners outside different
  // borders leave it in the list, marked for clipping.
  const Case cases[] = {
      {"inside", {{{10, 10}, {10, 20}, {20, 10}}}, 0, true, false},
      {"wholly left", {{{-5, 10}, {-5, 20}, {-1, 10}}}, 0, false, true},
      {"wholly below", {{{10, 205}, {10, 210}, {20, 205}}}, 0, false, true},
      {"left, right and inside", {{{-5, 10}, {10, 20}, {330, 10}}}, 0, true, true},
      {"turned away", {{{0, 0}, {1, 0}, {0, 1}}}, 0, false, false},
      {"turned towards", {{{0, 0}, {0, 1}, {1, 0}}}, 0, true, false},
      {"turned away, two-sided", {{{0, 0}, {1, 0}, {0, 1}}}, SFTwoSided, true, false},
      {"no area", {{{0, 0}, {1, 1}, {2, 2}}}, 0, false, false},
      {"turned away, needs clipping", {{{-5, 10}, {20, 10}, {10, 20}}}, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectEntity* o = addObject({c.corners}, c.surfaceFlags);
    // Bit 31 starts as the opposite of what is expected, so the transform has to set or clear it
    // itself, while the low bits must come through untouched.
    o->Faces[0].FaceFlags = c.clipped ? 0x00001234 : static_cast<int32_t>(0x80001234);
    transform();
    EXPECT_EQ(scene_->DeepCount, c.added ? 1u : 0u);
    if (c.added) {
      EXPECT_EQ(scene_->DeepBuffer[0].Type, 1u);
      EXPECT_EQ(scene_->DeepBuffer[0].Item, &o->Faces[0]);
      EXPECT_EQ(scene_->DeepBuffer[0].Depth, o->Faces[0].Depth);
    }
    // Wholly culled faces keep their flags; all others get bit 31 when they need clipping.
    const bool culled = std::string(c.name).rfind("wholly", 0) == 0;
    const uint32_t flags = static_cast<uint32_t>(o->Faces[0].FaceFlags);
    EXPECT_EQ(flags & 0xFFFF, 0x1234u);
    if (!culled) {
      EXPECT_EQ((flags & 0x80000000) != 0, c.clipped);
      EXPECT_FLOAT_EQ(o->Faces[0].Depth, 160);  // written even for turned-away faces
    }
    TearDown();
    SetUp();
  }
}

TEST_F(SceneTransform, DepthListRunsFarToNearWithBehindSurfacesFirst) {
  const std::array<Screen, 3> tri = {{{10, 10}, {10, 20}, {20, 10}}};
  // The objects are appended out of depth order, so the order of the list has to come from the
  // sort.
  ObjectEntity* nearOne = addObject({tri}, 0, 10);
  ObjectEntity* farOne = addObject({tri}, 0, 1000);
  ObjectEntity* behind = addObject({tri}, SFBehind, 10);
  ObjectEntity* middle = addObject({tri}, 0, 500);
  LightEntity* light = addLight({0, 0, 700});
  transform();
  EXPECT_EQ(items(), (std::vector<void*>{&behind->Faces[0], &farOne->Faces[0], light,
                                         &middle->Faces[0], &nearOne->Faces[0]}));
  // The added 32767 puts this face at 32777, ahead of the object at 1000, although its corners are
  // at depth 10.
  EXPECT_FLOAT_EQ(behind->Faces[0].Depth, 10 + 32767.0f);
  EXPECT_EQ(scene_->DeepBuffer[2].Type, 2u);
  EXPECT_EQ(scene_->DeepBuffer[2].Depth, 700.0f);
}

TEST_F(SceneTransform, LightsOutsideTheViewOrDepthRangeMakeNoEntry) {
  struct Case {
    const char* name;
    std::array<float, 3> position;
    bool added;
  };
  // A light is projected like a vertex: x -200 at depth 100 lands at 160 - 320 = -160, and y 70
  // lands at 100 + 112 = 212, below the last row, 199. A depth equal to the near distance is
  // already out.
  const Case cases[] = {
      {"in view", {0, 0, 100}, true},
      {"behind the camera", {0, 0, -100}, false},
      {"on the near distance", {0, 0, 1}, false},
      {"beyond the far distance", {0, 0, 40000}, false},
      {"left of the view", {-200, 0, 100}, false},
      {"below the view", {0, 70, 100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LightEntity* l = addLight(c.position);
    l->LightFlags = 0;  // switched off: it is still sorted like any light
    transform();
    EXPECT_EQ(scene_->DeepCount, c.added ? 1u : 0u);
    TearDown();
    SetUp();
  }
}

TEST_F(SceneTransform, InvisibleEntitiesGetMatricesButAreNeitherTransformedNorAdded) {
  const std::array<Screen, 3> tri = {{{10, 10}, {10, 20}, {20, 10}}};
  ObjectEntity* hidden = addObject({tri});
  hidden->Flags = 0;
  hidden->Position[2] = 5;
  // A value that a vertex transform would overwrite. It would also give the vertex the camera
  // depth 165, its own 160 plus the object's 5, where the test expects the zero from XELK_calloc.
  hidden->Vertices[0].ClipCode = 0x3F;
  LightEntity* light = addLight({0, 0, 100});
  light->Flags = 0;
  transform();
  EXPECT_EQ(scene_->DeepCount, 0u);
  EXPECT_EQ(hidden->Matrix[3][2], 5.0f);
  EXPECT_EQ(hidden->Vertices[0].ClipCode, 0x3F);
  EXPECT_EQ(hidden->Vertices[0].CamPos[2], 0.0f);
  EXPECT_EQ(light->Matrix[3][2], 100.0f);
  EXPECT_EQ(light->CamZ, 0.0f);
}

TEST_F(SceneTransform, FaceNormalsOnlyForShadowCastersWithShadowsOnAndGlowScalingCleared) {
  struct Case {
    const char* name;
    uint32_t sceneFlags, surfaceFlags;
    bool normals;
  };
  const Case cases[] = {
      {"shadows on, caster", SceneShadows, SFCastShadows, true},
      {"shadows off", 0, SFCastShadows, false},
      {"not a caster", SceneShadows, 0, false},
  };
  const std::array<Screen, 3> tri = {{{10, 10}, {10, 20}, {20, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_->Flags = c.sceneFlags;
    ObjectEntity* o = addObject({tri}, c.surfaceFlags | SFGlowMaskScaled);
    // Without rotation the camera-space normal equals this one, while a normal that is not
    // transformed keeps its initial zero.
    o->Faces[0].Normal[2] = 1;
    transform();
    EXPECT_EQ(o->Faces[0].CamNormal[2], c.normals ? 1.0f : 0.0f);
    EXPECT_EQ(o->SurfaceFlags, c.surfaceFlags);
    TearDown();
    SetUp();
  }
}

TEST_F(SceneTransform, EntriesBeyondTheBufferCapacityAreDropped) {
  const std::array<Screen, 3> tri = {{{10, 10}, {10, 20}, {20, 10}}};
  ObjectEntity* o = addObject({tri, tri});
  // Called directly and not through transform(), which would size the buffer again for the forty
  // faces.
  ASSERT_EQ(XELK_AllocDeepBuffer(scene_), 1u);
  // Faces added after the buffer was made: the buffer holds the two it was sized for.
  XELK_free(o->Faces);
  o->FaceCount = 40;
  o->Faces = static_cast<Face*>(XELK_calloc(40, sizeof(Face)));
  // All forty faces use the corners of the first triangle, which is in view and turned towards the
  // camera, so nothing but the capacity shortens the list.
  for (uint32_t f = 0; f < 40; ++f) {
    for (int c = 0; c < 3; ++c) o->Faces[f].Vert[c] = &o->Vertices[c];
  }
  XELK_TransformScene(scene_, camera_, view_);
  EXPECT_EQ(scene_->DeepCount, 2u);
  // A scene without a depth buffer is transformed but lists nothing.
  XELK_FreeDeepBuffer(scene_);
  XELK_TransformScene(scene_, camera_, view_);
  EXPECT_EQ(scene_->DeepCount, 0u);
  // A null scene has to be accepted without a crash; there is no result to compare.
  XELK_TransformScene(nullptr, camera_, view_);
}

}  // namespace

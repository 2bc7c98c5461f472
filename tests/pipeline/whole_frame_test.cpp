#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "scene/render_state.h"
#include "tests/support/face_recorder.h"
#include "xelk/color_model.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/scene_transform.h"
#include "xelk/xview.h"

namespace {

// A camera-space corner; with the camera at the origin looking along +z and no rotation the
// object positions are camera positions.
using Point = std::array<float, 3>;

// A corner given by where it lands on a 320 x 200 view with a 90-degree field of view.
Point onScreen(float sx, float sy, float z) {
  return {(sx - 160) * z / 160, (sy - 100) * z / 160, z};
}

// A scene built the way a host may build one, from records made with XELK_malloc, transformed
// and drawn through the driver into a 320 x 200 view, with a rasterizer that records what it
// gets. Faces are labelled through their StencilStep, which reaches the rasterizer unchanged.
class WholeFrameTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    XELK_SetRenderColorModel(GetParam());
    ASSERT_EQ(XELK_PrecalcArcSineTable(), 1u);
    const TagItem viewTags[] = {{XELKT_XViewWidth, 320}, {XELKT_XViewHeight, 200}, {TAG_DONE, 0}};
    view_ = XELK_AllocXViewA(viewTags);
    ASSERT_NE(view_, nullptr);
    scene_ = static_cast<Scene*>(XELK_malloc(sizeof(Scene)));
    scene_->NearPlane = 1;
    scene_->FarPlane = 1000;
    scene_->AmbientBrightness = 0.1f;
    scene_->AmbientScale = 1;
    camera_ = static_cast<CameraEntity*>(XELK_malloc(sizeof(CameraEntity)));
    camera_->Kind = XELK_KindCamera;
    camera_->Flags = EFVisible;
    camera_->FieldOfView = 90;
    camera_->Scale[0] = camera_->Scale[1] = camera_->Scale[2] = 1;
    scene_->Camera = camera_;
  }

  void TearDown() override {
    XELK_FreeScene(scene_);
    XELK_FreeXView(view_);
    XELK_FreeArcSineTable();
  }

  void append(Entity* e) {
    Entity** tail = &scene_->Entities;
    while (*tail) tail = &(*tail)->Next;
    *tail = e;
    ++scene_->EntityCount;
  }

  struct Triangle {
    uint8_t label;
    std::array<Point, 3> corners;
  };

  // One object of unshared triangles facing the camera; their vertex normals point into the
  // surface, as XELK_CalcFacesNormal makes them.
  ObjectEntity* addObject(uint32_t surfaceFlags, const std::vector<Triangle>& triangles,
                          bool visible = true) {
    auto* o = static_cast<ObjectEntity*>(XELK_malloc(sizeof(ObjectEntity)));
    o->Kind = XELK_KindObject;
    o->Flags = visible ? uint32_t{EFVisible} : 0;
    o->SurfaceFlags = surfaceFlags;
    o->Scale[0] = o->Scale[1] = o->Scale[2] = 1;
    o->VertexCount = static_cast<uint32_t>(3 * triangles.size());
    o->Vertices = static_cast<Vertex*>(XELK_calloc(o->VertexCount, sizeof(Vertex)));
    o->FaceCount = static_cast<uint32_t>(triangles.size());
    o->Faces = static_cast<Face*>(XELK_calloc(o->FaceCount, sizeof(Face)));
    for (size_t f = 0; f < triangles.size(); ++f) {
      Face& face = o->Faces[f];
      for (int c = 0; c < 3; ++c) {
        Vertex& v = o->Vertices[3 * f + c];
        for (int axis = 0; axis < 3; ++axis) v.Position[axis] = triangles[f].corners[c][axis];
        v.Normal[2] = 127;
        face.Vert[c] = &v;
      }
      face.Owner = o;
      face.StencilStep = triangles[f].label;
      depthOf_[triangles[f].label] = &face;
    }
    append(o);
    return o;
  }

  void addLight(Point position) {
    auto* l = static_cast<LightEntity*>(XELK_malloc(sizeof(LightEntity)));
    l->Kind = XELK_KindLight;
    l->Flags = EFVisible;
    l->Scale[0] = l->Scale[1] = l->Scale[2] = 1;
    for (int axis = 0; axis < 3; ++axis) l->Position[axis] = position[axis];
    l->LightFlags = 1;  // on
    l->Intensity = 1;
    l->LightColor = 0xFFFFFF;
    append(l);
  }

  void drawFrame() {
    ASSERT_EQ(XELK_AllocDeepBuffer(scene_), 1u);
    XELK_TransformScene(scene_, camera_, view_);
    XELK_RenderScene(scene_, camera_, view_);
  }

  // The labels in drawing order, each fan of one face counted once.
  std::vector<uint8_t> drawnLabels() const {
    std::vector<uint8_t> labels;
    for (const RecordedFace& f : recorder_.faces()) {
      if (labels.empty() || labels.back() != f.stencilStep) labels.push_back(f.stencilStep);
    }
    return labels;
  }

  std::vector<const RecordedFace*> drawnWith(uint8_t label) const {
    std::vector<const RecordedFace*> out;
    for (const RecordedFace& f : recorder_.faces()) {
      if (f.stencilStep == label) out.push_back(&f);
    }
    return out;
  }

  FaceRecorder recorder_;
  XView* view_ = nullptr;
  Scene* scene_ = nullptr;
  CameraEntity* camera_ = nullptr;
  std::map<uint8_t, Face*> depthOf_;
};

enum : uint8_t {
  kFar = 1,
  kTurnedAway,
  kMiddle,
  kLeftOfView,
  kAcrossLeftBorder,
  kAcrossNearDistance,
  kShaded,
  kInvisible,
  kBehindAll,
};

TEST_P(WholeFrameTest, FacesArriveFarToNearWithoutCulledOnesAndClippedOnesAsFansInTheView) {
  // Corners run down, then right on the screen: turned towards the camera.
  addObject(
      SFTxt,
      {
          {kFar, {onScreen(20, 20, 500), onScreen(20, 180, 500), onScreen(300, 20, 500)}},
          {kTurnedAway, {onScreen(20, 20, 400), onScreen(300, 20, 400), onScreen(20, 180, 400)}},
      });
  addObject(
      0,
      {
          {kMiddle, {onScreen(100, 50, 200), onScreen(100, 150, 200), onScreen(200, 50, 200)}},
          {kLeftOfView, {onScreen(-50, 50, 200), onScreen(-50, 150, 200), onScreen(-10, 50, 200)}},
      });
  addObject(SFTrn | SFEnv,
            {{kAcrossLeftBorder,
              {onScreen(-50, 50, 100), onScreen(100, 150, 100), onScreen(100, 50, 100)}}});
  addObject(SFTxt | SFPrs,
            {{kAcrossNearDistance, {Point{0, 0, 0.5f}, Point{0, 20, 50}, Point{20, 0, 50}}}});
  addObject(SFGur,
            {{kShaded, {onScreen(150, 20, 300), onScreen(150, 120, 300), onScreen(250, 20, 300)}}});
  addObject(0, {{kInvisible, {onScreen(10, 10, 50), onScreen(10, 90, 50), onScreen(90, 10, 50)}}},
            false);
  addObject(SFBehind,
            {{kBehindAll, {onScreen(10, 10, 10), onScreen(10, 60, 10), onScreen(60, 10, 10)}}});
  addLight({0, 0, 250});
  drawFrame();

  EXPECT_EQ(drawnLabels(), (std::vector<uint8_t>{kBehindAll, kFar, kShaded, kMiddle,
                                                 kAcrossLeftBorder, kAcrossNearDistance}));
  // Far to near by the depth the transform gave each face.
  for (size_t i = 1; i < recorder_.faces().size(); ++i) {
    EXPECT_GE(depthOf_[recorder_.faces()[i - 1].stencilStep]->Depth,
              depthOf_[recorder_.faces()[i].stencilStep]->Depth);
  }
  for (const RecordedFace& f : recorder_.faces()) {
    EXPECT_EQ(f.model, GetParam());
    for (const Vertex& v : f.corners) {
      EXPECT_TRUE(v.ScreenX >= 0 && v.ScreenX <= 319 && v.ScreenY >= 0 && v.ScreenY <= 199)
          << int{f.stencilStep} << ": " << v.ScreenX << ", " << v.ScreenY;
      EXPECT_GE(v.CamPos[2], 1.0f) << int{f.stencilStep};
    }
  }
  // Unclipped faces arrive whole; the clipped ones as fans of at least two triangles.
  EXPECT_EQ(drawnWith(kFar).size(), 1u);
  EXPECT_EQ(drawnWith(kMiddle).size(), 1u);
  EXPECT_GE(drawnWith(kAcrossLeftBorder).size(), 2u);
  EXPECT_GE(drawnWith(kAcrossNearDistance).size(), 2u);
  EXPECT_EQ(drawnWith(kAcrossLeftBorder)[0]->index, SFTrn | SFEnv);
  EXPECT_EQ(drawnWith(kAcrossNearDistance)[0]->index, SFTxt | SFPrs);
  // The frame's light reached the shaded corners before they were drawn.
  for (const Vertex& v : drawnWith(kShaded)[0]->corners) {
    EXPECT_NE(v.Light, static_cast<int32_t>(GetParam() == XELK_CLUT8 ? XELK_GlobalAmbientBright
                                                                     : XELK_GlobalAmbientColor));
  }
}

// A view made in one colour model and rendered in the other would have its rows addressed with
// the wrong pixel size: the render refuses it, and so does face set-up when the model changes
// between the transform and the drawing of a face.
TEST_P(WholeFrameTest, AViewOfTheOtherColourModelIsNeverDrawnInto) {
  addObject(0, {{kMiddle, {onScreen(100, 50, 200), onScreen(100, 150, 200), onScreen(200, 50, 200)}}});
  const uint32_t other = GetParam() == XELK_CLUT8 ? XELK_RGB15 : XELK_CLUT8;
  XELK_SetRenderColorModel(other);
  drawFrame();
  EXPECT_TRUE(recorder_.faces().empty());

  XELK_SetRenderColorModel(GetParam());
  XELK_TransformScene(scene_, camera_, view_);
  XELK_RenderPhase = XELK_PhaseMain;
  XELK_SetRenderColorModel(other);
  XELK_RenderFace(depthOf_[kMiddle]);
  EXPECT_TRUE(recorder_.faces().empty());
  XELK_SetRenderColorModel(GetParam());
  XELK_RenderFace(depthOf_[kMiddle]);
  EXPECT_EQ(recorder_.faces().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothColourModels, WholeFrameTest,
                         ::testing::Values(uint32_t{XELK_CLUT8}, uint32_t{XELK_RGB15}),
                         [](const auto& info) {
                           return info.param == XELK_CLUT8 ? "CLUT8" : "RGB15";
                         });

}  // namespace

// A small scene for the shadow tests, built the way a host may build one: a closed cube of 12
// triangles on 8 shared corners standing on a floor of two triangles, one shadow-casting light
// above and in front of it, and a camera at the origin looking along +z. Camera space runs x
// right, y down, z away from the eye; the floor lies at y = 2, the cube on it from y = 0 to 2.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/palette_fixture.h"
#include "xelk/color_model.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/palette.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/scene_transform.h"
#include "xelk/shadow.h"
#include "xelk/xview.h"

namespace shadow_test {

using Point = std::array<float, 3>;

// The palette of the CLUT8 frames: black is pen 4, so a shadow of pen 0 would show.
inline std::vector<xelk::test::Rgb> sceneColours() {
  return {{255, 255, 255}, {150, 150, 150}, {200, 40, 40}, {40, 60, 140}, {0, 0, 0}, {60, 60, 60}};
}
inline constexpr uint8_t kBlackPen = 4;

inline void append(Scene* scene, Entity* e) {
  Entity** tail = &scene->Entities;
  while (*tail != nullptr) tail = &(*tail)->Next;
  *tail = e;
  ++scene->EntityCount;
}

// An object of shared corners; each triangle is wound to face away from `inside`.
inline ObjectEntity* makeObject(const std::vector<Point>& corners,
                                const std::vector<std::array<uint32_t, 3>>& triangles,
                                const Point& inside, uint32_t colour, uint32_t surfaceFlags) {
  auto* o = static_cast<ObjectEntity*>(XELK_malloc(sizeof(ObjectEntity)));
  o->Kind = XELK_KindObject;
  o->Flags = EFVisible;
  o->SurfaceFlags = surfaceFlags;
  o->Color = colour;
  o->Scale[0] = o->Scale[1] = o->Scale[2] = 1;
  o->VertexCount = static_cast<uint32_t>(corners.size());
  o->Vertices = static_cast<Vertex*>(XELK_calloc(o->VertexCount, sizeof(Vertex)));
  for (size_t v = 0; v < corners.size(); ++v) {
    for (int a = 0; a < 3; ++a) o->Vertices[v].Position[a] = corners[v][a];
  }
  o->FaceCount = static_cast<uint32_t>(triangles.size());
  o->Faces = static_cast<Face*>(XELK_calloc(o->FaceCount, sizeof(Face)));
  for (size_t f = 0; f < triangles.size(); ++f) {
    std::array<uint32_t, 3> t = triangles[f];
    const Point& p0 = corners[t[0]];
    const Point& p1 = corners[t[1]];
    const Point& p2 = corners[t[2]];
    const Point a{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const Point b{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const Point n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const Point out{p0[0] - inside[0], p0[1] - inside[1], p0[2] - inside[2]};
    if (n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0) std::swap(t[1], t[2]);
    Face& face = o->Faces[f];
    for (int c = 0; c < 3; ++c) face.Vert[c] = &o->Vertices[t[c]];
    face.Owner = o;
  }
  XELK_CalcFacesNormal(o);
  return o;
}

// A cube of side 2 centred on `centre`: corner i has x from bit 0, y from bit 1, z from bit 2.
inline ObjectEntity* makeCube(const Point& centre, uint32_t colour) {
  std::vector<Point> corners;
  for (uint32_t i = 0; i < 8; ++i) {
    corners.push_back({centre[0] + ((i & 1) ? 1.0f : -1.0f), centre[1] + ((i & 2) ? 1.0f : -1.0f),
                       centre[2] + ((i & 4) ? 1.0f : -1.0f)});
  }
  const std::vector<std::array<uint32_t, 3>> triangles = {
      {0, 2, 6}, {0, 6, 4}, {1, 3, 7}, {1, 7, 5},  // x = -1, x = +1
      {0, 1, 5}, {0, 5, 4}, {2, 3, 7}, {2, 7, 6},  // y = -1, y = +1
      {0, 1, 3}, {0, 3, 2}, {4, 5, 7}, {4, 7, 6},  // z = -1, z = +1
  };
  return makeObject(corners, triangles, centre, colour, SFCastShadows);
}

inline LightEntity* makeLight(const Point& position, uint32_t lightFlags) {
  auto* l = static_cast<LightEntity*>(XELK_malloc(sizeof(LightEntity)));
  l->Kind = XELK_KindLight;
  l->Flags = EFVisible;
  l->Scale[0] = l->Scale[1] = l->Scale[2] = 1;
  for (int a = 0; a < 3; ++a) l->Position[a] = position[a];
  l->LightFlags = lightFlags;
  l->Intensity = 1;
  l->LightColor = 0xFFFFFF;
  return l;
}

// The scene with its view in one colour model; the cube, floor and light are reachable.
class ShadowScene {
 public:
  ShadowScene(uint32_t model, uint32_t width, uint32_t height) {
    XELK_SetRenderColorModel(model);
    palette_ = xelk::test::makePalette(sceneColours(), xelk::test::Search::Exact);
    const TagItem viewTags[] = {{XELKT_XViewWidth, width},
                                {XELKT_XViewHeight, height},
                                {TAG_DONE, 0}};
    view = XELK_AllocXViewA(viewTags);
    scene = static_cast<Scene*>(XELK_malloc(sizeof(Scene)));
    scene->NearPlane = 0.1f;
    scene->FarPlane = 1000;
    scene->AmbientScale = 1;
    scene->Flags = SceneShadows;
    scene->BackColor = 0x283C8C;
    scene->Palette = palette_.get();
    camera = static_cast<CameraEntity*>(XELK_malloc(sizeof(CameraEntity)));
    camera->Kind = XELK_KindCamera;
    camera->Flags = EFVisible;
    camera->FieldOfView = 90;
    camera->Scale[0] = camera->Scale[1] = camera->Scale[2] = 1;
    scene->Camera = camera;
    cube = makeCube({0, 1, 12}, 0xC82828);
    floor = makeObject({{-10, 2, 0}, {10, 2, 0}, {10, 2, 40}, {-10, 2, 40}}, {{0, 1, 2}, {0, 2, 3}},
                       {0, 3, 20}, 0x969696, 0);
    light = makeLight({-4, -6, 8}, 1 | LFCastShadows);
    append(scene, light);
    append(scene, cube);
    append(scene, floor);
    XELK_UpdateBackColorIndex(scene, palette_.get());
    XELK_UpdateObjectColorIndex(cube, palette_.get());
    XELK_UpdateObjectColorIndex(floor, palette_.get());
    EXPECT_EQ(XELK_AllocDeepBuffer(scene), 1u);
  }
  ~ShadowScene() {
    XELK_FreeScene(scene);
    XELK_FreeXView(view);
  }
  ShadowScene(const ShadowScene&) = delete;
  ShadowScene& operator=(const ShadowScene&) = delete;

  // Transform, clear and render, as a host draws a frame.
  void frame() {
    XELK_TransformScene(scene, camera, view);
    XELK_ClearXView(scene, view);
    XELK_RenderScene(scene, camera, view);
  }

  Scene* scene = nullptr;
  XView* view = nullptr;
  CameraEntity* camera = nullptr;
  LightEntity* light = nullptr;
  ObjectEntity* cube = nullptr;
  ObjectEntity* floor = nullptr;

 private:
  xelk::test::PalettePtr palette_;
};

}  // namespace shadow_test

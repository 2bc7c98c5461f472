// The shadow volumes of the lights: per shadow-casting object, the silhouette edges seen from
// the light, each made into a screen-space quad from the edge to the view border.
#include <cmath>
#include <cstdint>

#include "pipeline/clip_code.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/mesh.h"
#include "xelk/scene.h"
#include "xelk/shadow.h"

namespace {

struct ScreenLight {
  float x, y;  // the projected point
  float inverseDepth;
};

// A reciprocal taken in double and rounded to single.
float reciprocal(double value) { return static_cast<float>(1.0 / value); }

// The inverse depth of a corner, from just before its camera depth.
float inverseDepthOf(const Vertex& v) {
  return reciprocal(static_cast<double>(v.CamPos[2]) - 0x1p-22);
}

// The far corner of an end P: the point of the light's ray through P that projects onto the
// chosen border, 1/z extrapolated along the screen line from the light's point through P.
void farCorner(const Vertex& p, float iP, const ScreenLight& light, bool toTopOrBottom,
               float* corner) {
  const float dx = p.ScreenX - light.x;
  const float dy = p.ScreenY - light.y;
  const float g = iP - light.inverseDepth;
  float x = 0.0f, y = 0.0f, i = 0.0f;
  if (toTopOrBottom) {
    y = dy <= 0.0f ? 0.0f : static_cast<float>(XELK_ChunkyHeight - 1);
    const float t = y - p.ScreenY;
    x = p.ScreenX + (t * dx) / dy;
    i = iP + (t * g) / dy;
  } else {
    x = dx <= 0.0f ? 0.0f : static_cast<float>(XELK_ChunkyWidth - 1);
    const float t = x - p.ScreenX;
    y = p.ScreenY + (t * dy) / dx;
    i = iP + (t * g) / dx;
  }
  corner[0] = x;
  corner[1] = y;
  corner[2] = reciprocal(i);
}

// The quad of a silhouette edge, in the order its lit face runs it. An edge whose only face is
// unlit keeps LitReversed 0 and runs in that face's own order.
ShadowQuad quadOf(const Edge& edge, const ScreenLight& light) {
  const bool reversed = edge.LitReversed == 1;
  const Vertex& f = *edge.Vert[reversed ? 1 : 0];
  const Vertex& s = *edge.Vert[reversed ? 0 : 1];
  const float iF = inverseDepthOf(f);
  const float iS = inverseDepthOf(s);
  ShadowQuad q{};
  q.Corner[0][0] = f.ScreenX, q.Corner[0][1] = f.ScreenY, q.Corner[0][2] = reciprocal(iF);
  q.Corner[1][0] = s.ScreenX, q.Corner[1][1] = s.ScreenY, q.Corner[1][2] = reciprocal(iS);
  const float dFx = f.ScreenX - light.x, dFy = f.ScreenY - light.y;
  const float dSx = s.ScreenX - light.x, dSy = s.ScreenY - light.y;
  const float mx = std::fabs(dSx) >= std::fabs(dFx) ? dSx : dFx;
  const float my = std::fabs(dSy) >= std::fabs(dFy) ? dSy : dFy;
  const bool toTopOrBottom = std::fabs(mx) <= std::fabs(my);
  farCorner(s, iS, light, toTopOrBottom, q.Corner[2]);
  farCorner(f, iF, light, toTopOrBottom, q.Corner[3]);
  return q;
}

bool isSilhouette(const Edge& e) { return e.Facing == 0 || e.UseCount == 1; }

// Counts lit minus unlit faces on every edge. A face is lit when the light lies strictly on the
// side its camera-space normal points to.
void countFacing(const ObjectEntity& object, const float (&l)[3]) {
  for (uint32_t f = 0; f < object.FaceCount; ++f) {
    const Face& face = object.Faces[f];
    const float* n = face.CamNormal;
    const float d = l[2] * n[2] + (l[0] * n[0] + l[1] * n[1]);
    const bool lit = d > face.PlaneDist;
    for (int k = 0; k < 3; ++k) {
      Edge& e = *face.FaceEdges[k];
      if (lit) {
        ++e.Facing;
        e.LitReversed = face.EdgeReversed[k];
      } else {
        --e.Facing;
      }
    }
  }
}

// The object's record for the light, pushed onto the light's list; nothing without silhouette
// edges or memory.
void addObjectVolume(LightEntity& light, const ObjectEntity& object, const ScreenLight& screen) {
  uint32_t quads = 0;
  for (uint32_t i = 0; i < object.EdgeCount; ++i) quads += isSilhouette(object.Edges[i]) ? 1 : 0;
  if (quads == 0) return;
  auto* volume = static_cast<ShadowVolume*>(XELK_calloc(1, sizeof(ShadowVolume)));
  if (volume == nullptr) return;
  volume->Quads = static_cast<ShadowQuad*>(XELK_calloc(quads, sizeof(ShadowQuad)));
  if (volume->Quads == nullptr) {
    XELK_free(volume);
    return;
  }
  ShadowQuad* quad = volume->Quads;
  for (uint32_t i = 0; i < object.EdgeCount; ++i) {
    if (isSilhouette(object.Edges[i])) *quad++ = quadOf(object.Edges[i], screen);
  }
  volume->QuadCount = quads;
  volume->Next = light.ShadowVolume;
  light.ShadowVolume = volume;
}

bool castsShadow(const Entity& entity) {
  if (entity.Kind != XELK_KindObject && entity.Kind != XELK_KindMorph) return false;
  const auto& object = static_cast<const ObjectEntity&>(entity);
  return object.Faces != nullptr && object.FaceCount != 0 &&
         (object.SurfaceFlags & SFCastShadows) != 0;
}

}  // namespace

void XELK_CreateShadowVolume(Scene* scene, Entity* entity) {
  auto& light = *static_cast<LightEntity*>(entity);
  // Only a light the light transform projected this frame has a screen point to cast from.
  if (light.LightFlags & (kLightClipNear | kLightClipFar)) return;
  const float l[3] = {light.Matrix[3][0], light.Matrix[3][1], light.Matrix[3][2]};
  const ScreenLight screen{light.ScreenX, light.ScreenY, reciprocal(l[2])};
  for (Entity* e = scene->Entities; e != nullptr; e = e->Next) {
    if (!castsShadow(*e)) continue;
    auto& object = static_cast<ObjectEntity&>(*e);
    if (object.Edges == nullptr) XELK_CreateObjectEdges(&object);
    if (object.Edges == nullptr) continue;
    countFacing(object, l);
    addObjectVolume(light, object, screen);
    for (uint32_t i = 0; i < object.EdgeCount; ++i) {
      object.Edges[i].Facing = 0;
      object.Edges[i].LitReversed = 0;
    }
  }
}

void XELK_CreateShadowVolumes(Scene* scene) {
  for (Entity* e = scene->Entities; e != nullptr; e = e->Next) {
    if (e->Kind != XELK_KindLight) continue;
    XELK_RemoveShadowVolume(e);
    if (static_cast<LightEntity*>(e)->LightFlags & LFCastShadows) XELK_CreateShadowVolume(scene, e);
  }
}

void XELK_RemoveShadowVolume(Entity* entity) {
  auto& light = *static_cast<LightEntity*>(entity);
  for (ShadowVolume* v = light.ShadowVolume; v != nullptr;) {
    ShadowVolume* next = v->Next;
    XELK_free(v->Quads);
    XELK_free(v);
    v = next;
  }
  light.ShadowVolume = nullptr;
}

void XELK_RemoveShadowVolumes(Scene* scene) {
  for (Entity* e = scene->Entities; e != nullptr; e = e->Next) {
    if (e->Kind == XELK_KindLight) XELK_RemoveShadowVolume(e);
  }
}

#include <algorithm>
#include <cstdint>

#include "numeric/fixed_point.h"
#include "scene/render_state.h"
#include "shading/gouraud_lights.h"
#include "shading/shining_light.h"
#include "shading/square_root.h"
#include "xelk/entity.h"
#include "xelk/lights.h"
#include "xelk/scene.h"

namespace {

// Adds a term to a lighting value and clamps the sum, which cannot overflow on the way.
int32_t addClamped(int32_t value, int32_t term, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + term, low, high));
}

// The CLUT8 intensity range: above 254 becomes 254, 5 or below becomes 6.
int32_t addIntensity(int32_t light, double f) {
  return addClamped(light, truncToInt32(f * 255.0), 6, 254);
}

int32_t addColor(int32_t light, double f, int32_t lr, int32_t lg, int32_t lb) {
  const int32_t r = addClamped((light >> 16) & 0xFF, truncToInt32(f * lr), 0, 255);
  const int32_t g = addClamped((light >> 8) & 0xFF, truncToInt32(f * lg), 0, 255);
  const int32_t b = addClamped(light & 0xFF, truncToInt32(f * lb), 0, 255);
  return r << 16 | g << 8 | b;
}

// The light's share at one vertex, f > 0, or 0 when the vertex gets nothing from it.
double lightShare(const Vertex& vertex, const int32_t (&lightPos)[3], const LightEntity& light) {
  int32_t d[3];
  for (int axis = 0; axis < 3; ++axis) {
    d[axis] = truncToInt32(vertex.CamPos[axis] - static_cast<float>(lightPos[axis]));
  }
  // The squared distance saturates rather than wrapping round for lights more than 46,340
  // units away, which would otherwise light far vertices as if they were near.
  const int64_t square = int64_t{d[0]} * d[0] + int64_t{d[1]} * d[1] + int64_t{d[2]} * d[2];
  const auto d2 = static_cast<int32_t>(std::min<int64_t>(square, INT32_MAX));
  const int32_t dist = SquareRoot(d2);
  const float dot = static_cast<float>(d[0]) * vertex.CamNormal[0] +
                    static_cast<float>(d[1]) * vertex.CamNormal[1] +
                    static_cast<float>(d[2]) * vertex.CamNormal[2];
  const double lam = static_cast<double>(dot) / (static_cast<double>(dist) * 128.0);
  if (!(lam > 0.0)) return 0.0;  // turned away, or not a number
  const float r = light.Range;
  const float attenuated =
      r > 0.0f ? light.Intensity * (1.0f - static_cast<float>(d2) / (r * r)) : light.Intensity;
  const double f = lam * attenuated;
  return f > 0.0 ? f : 0.0;  // not a number gives nothing as well
}

// The light added to the object's vertices from `first` up to `end`.
void lightObject(ObjectEntity& object, const LightEntity& light, uint32_t first, uint32_t end) {
  const int32_t lightPos[3] = {truncToInt32(light.Matrix[3][0]), truncToInt32(light.Matrix[3][1]),
                               truncToInt32(light.Matrix[3][2])};
  const bool rgb = XELK_RenderColorModel == 1;
  const auto lr = static_cast<int32_t>((light.LightColor >> 16) & 0xFF);
  const auto lg = static_cast<int32_t>((light.LightColor >> 8) & 0xFF);
  const auto lb = static_cast<int32_t>(light.LightColor & 0xFF);
  for (uint32_t i = first; i < end; ++i) {
    Vertex& vertex = object.Vertices[i];
    const double f = lightShare(vertex, lightPos, light);
    if (f == 0.0) continue;
    vertex.Light = rgb ? addColor(vertex.Light, f, lr, lg, lb) : addIntensity(vertex.Light, f);
  }
}

}  // namespace

bool isLitObject(const Entity& entity) {
  if (entity.Kind != XELK_KindObject && entity.Kind != XELK_KindMorph) return false;
  return (entity.Flags & EFVisible) != 0 &&
         (static_cast<const ObjectEntity&>(entity).SurfaceFlags & SFGur) != 0;
}

void lightVertices(const Scene& scene, ObjectEntity& object, uint32_t first, uint32_t end) {
  for (const Entity* light = scene.Entities; light != nullptr; light = light->Next) {
    if (isShiningLight(*light)) {
      lightObject(object, static_cast<const LightEntity&>(*light), first, end);
    }
  }
}

void XELK_CalcGouraudLights(Scene* scene) {
  if (scene == nullptr) return;
  for (Entity* object = scene->Entities; object != nullptr; object = object->Next) {
    if (!isLitObject(*object)) continue;
    auto& lit = static_cast<ObjectEntity&>(*object);
    lightVertices(*scene, lit, 0, lit.VertexCount);
  }
}

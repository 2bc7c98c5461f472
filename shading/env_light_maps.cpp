#include <cmath>
#include <cstring>

#include "numeric/fixed_point.h"
#include "shading/env_light_maps.h"
#include "shading/light_spot.h"
#include "shading/shining_light.h"
#include "xelk/entity.h"
#include "xelk/lights.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

constexpr uint32_t kShineMapBytes = 256 * 256;
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kColumnsPerRadian = 255.0 / 3.14159265358979323846;

bool hasPrivateShineMap(const ObjectEntity& object) {
  return object.EnvMap != nullptr && object.EnvTexels != nullptr &&
         object.EnvTexels != object.EnvMap->Pixels;
}

// The brush is read as 256 rows of 256 bytes.
bool isBrush(const Map& map) {
  return map.Pixels != nullptr && map.Width == 256 && map.Height >= 256;
}

// The map column (or row) at which the light's direction meets the shine map: 0..255 across the
// half space in front of the object, or -1 when it falls outside.
int32_t spotCoordinate(float across, float dz) {
  int32_t at;
  if (dz == 0.0f) {
    at = across >= 0.0f ? 255 : 0;
  } else {
    // The quotient is single precision, its arc tangent double.
    at = truncToInt32((std::atan(static_cast<double>(across / dz)) + kHalfPi) * kColumnsPerRadian);
  }
  return at >= 0 && at <= 255 ? at : -1;
}

void paintSpot(ObjectEntity& object, const LightEntity& light) {
  const float* o = object.Matrix[3];
  const float* l = light.Matrix[3];
  const float dz = o[2] - l[2];
  const float dx = l[0] - o[0];
  const float dy = l[1] - o[1];
  if (dz < 0.0f) return;  // the light lies beyond the object as seen from the camera
  const int32_t u = spotCoordinate(dx, dz);
  const int32_t v = spotCoordinate(dy, dz);
  if (u < 0 || v < 0) return;
  const float r = light.Range;
  const float s = r > 0.0f
                      ? light.Intensity * ((1.0f - (dx * dx + dy * dy + dz * dz) / (r * r)) * 256.0f)
                      : light.Intensity * 256.0f;
  if (!(s >= 1.0f)) return;
  AddLightMap(u, v, static_cast<const uint8_t*>(object.EnvMap->Pixels), 256, truncToInt32(s),
              object.EnvTexels);
}

}  // namespace

bool paintsSpots(const Entity& entity) {
  if (entity.Kind != XELK_KindObject && entity.Kind != XELK_KindMorph) return false;
  const auto& object = static_cast<const ObjectEntity&>(entity);
  return (object.SurfaceFlags & SFDLS) != 0 && (object.Flags & EFVisible) != 0 &&
         hasPrivateShineMap(object) && isBrush(*object.EnvMap);
}

void paintSpots(const Scene& scene, ObjectEntity& object) {
  std::memset(object.EnvTexels, 0, kShineMapBytes);
  for (const Entity* other = scene.Entities; other != nullptr; other = other->Next) {
    if (isShiningLight(*other)) paintSpot(object, static_cast<const LightEntity&>(*other));
  }
}

void XELK_CreateEnvLightMaps(Scene* scene) {
  if (scene == nullptr) return;
  for (Entity* entity = scene->Entities; entity != nullptr; entity = entity->Next) {
    if (paintsSpots(*entity)) paintSpots(*scene, static_cast<ObjectEntity&>(*entity));
  }
}

uint32_t XELK_EnableObjectDLS(Entity* entity) {
  if (entity == nullptr) return 0;
  auto& object = *static_cast<ObjectEntity*>(entity);
  if (object.EnvMap != nullptr) {
    auto* buffer = static_cast<uint8_t*>(XELK_malloc(kShineMapBytes));
    if (buffer == nullptr) return 0;
    if (hasPrivateShineMap(object)) XELK_free(object.EnvTexels);
    object.EnvTexels = buffer;
  }
  object.SurfaceFlags |= SFDLS;
  return 1;
}

uint32_t XELK_DisableObjectDLS(Entity* entity) {
  if (entity == nullptr) return 1;
  auto& object = *static_cast<ObjectEntity*>(entity);
  if (object.EnvMap != nullptr) {
    // Only a private buffer is freed: texels that are already the map's own pixels stay.
    if ((object.SurfaceFlags & SFDLS) && hasPrivateShineMap(object)) XELK_free(object.EnvTexels);
    object.EnvTexels = static_cast<uint8_t*>(object.EnvMap->Pixels);
  }
  object.SurfaceFlags &= ~SFDLS;
  return 1;
}

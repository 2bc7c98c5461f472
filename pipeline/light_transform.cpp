#include "pipeline/light_transform.h"

#include "scene/render_state.h"
#include "xelk/entity.h"

namespace {

enum : uint32_t {
  kLightClipLeft = 0x04000000,
  kLightClipRight = 0x08000000,
  kLightClipTop = 0x10000000,
  kLightClipBottom = 0x20000000,
  kLightClipNear = 0x40000000,
  kLightClipFar = 0x80000000,
  kLightClipBits = 0xFC000000,
};

}  // namespace

void XELK_TransformLight(Entity* entity) {
  auto& light = *static_cast<LightEntity*>(entity);
  const float x = light.Matrix[3][0];
  const float y = light.Matrix[3][1];
  const float z = light.Matrix[3][2];
  uint32_t code = 0;
  if (z <= XELK_NearPlaneDistance) {
    code = kLightClipNear;
  } else if (z >= XELK_FarPlaneDistance) {
    code = kLightClipFar;
  } else {
    const float k = XELK_CameraDist / z;
    light.ScreenX = x * k + static_cast<float>(XELK_ChunkyWidth2);
    light.ScreenY = y * k + static_cast<float>(XELK_ChunkyHeight2);
    light.CamZ = z;
    if (light.ScreenX < 0.0f) {
      code |= kLightClipLeft;
    } else if (light.ScreenX >= static_cast<float>(XELK_ChunkyWidth)) {
      code |= kLightClipRight;
    }
    if (light.ScreenY < 0.0f) {
      code |= kLightClipTop;
    } else if (light.ScreenY >= static_cast<float>(XELK_ChunkyHeight)) {
      code |= kLightClipBottom;
    }
  }
  light.LightFlags = (light.LightFlags & ~kLightClipBits) | code;
}

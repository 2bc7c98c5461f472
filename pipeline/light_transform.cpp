/*
 * Sorts a light by depth first; one strictly between the near and far distances is then projected
 * and tested against the screen edges.
 */
#include "pipeline/light_transform.h"

#include "pipeline/clip_code.h"
#include "scene/render_state.h"
#include "xelk/entity.h"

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
    // Zero counts as inside and the full width as outside: at a width of 320, 319.5 passes and 320
    // is clipped right.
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
  // The previous code is cleared first, so a light back in view ends with code 0.
  light.LightFlags = (light.LightFlags & ~kLightClipBits) | code;
}

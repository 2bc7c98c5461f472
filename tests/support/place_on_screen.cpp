/*
 * Projects a camera-space point and classifies it against the view, reading the render state's
 * globals, which must be set before the call.
 */
#include "tests/support/place_on_screen.h"

#include <cstdint>

#include "pipeline/clip_code.h"
#include "scene/render_state.h"

void placeOnScreen(Vertex& v, float x, float y, float z) {
  v.CamPos[0] = x;
  v.CamPos[1] = y;
  v.CamPos[2] = z;
  // At or behind the camera a fixed factor replaces the division, which a zero depth would break.
  const float k = z > 0.0f ? XELK_CameraDist / z : 100.0f;
  v.ScreenX = x * k + static_cast<float>(XELK_ChunkyWidth2);
  v.ScreenY = y * k + static_cast<float>(XELK_ChunkyHeight2);
  uint16_t code = 0;
  if (z < XELK_NearPlaneDistance)
    code = kClipNear;
  else if (z > XELK_FarPlaneDistance)
    code = kClipFar;
  if (v.ScreenX < 0.0f)
    code |= kClipLeft;
  else if (v.ScreenX > static_cast<float>(XELK_ChunkyWidth - 1))
    code |= kClipRight;
  if (v.ScreenY < 0.0f)
    code |= kClipTop;
  else if (v.ScreenY > static_cast<float>(XELK_ChunkyHeight - 1))
    code |= kClipBottom;
  v.ClipCode = code;
}

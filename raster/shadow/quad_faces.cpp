/*
 * Turns a shadow quad's corners into clip-coded vertices for the faces drawn from it, and takes
 * each face's stencil step from the sign of its screen-space cross product.
 */
#include "raster/shadow/quad_faces.h"

#include "pipeline/clip_code.h"
#include "scene/render_state.h"

namespace {

uint16_t clipCodeOf(float x, float y) {
  uint16_t code = 0;
  if (x < 0.0f) {
    code |= kClipLeft;
  } else if (x > static_cast<float>(XELK_ChunkyWidth - 1)) {
    code |= kClipRight;
  }
  if (y < 0.0f) {
    code |= kClipTop;
  } else if (y > static_cast<float>(XELK_ChunkyHeight - 1)) {
    code |= kClipBottom;
  }
  return code;
}

}  // namespace

std::array<Vertex, 4> quadVertices(const ShadowQuad& quad) {
  std::array<Vertex, 4> v{};
  for (int k = 0; k < 4; ++k) {
    v[k].ScreenX = quad.Corner[k][0];
    v[k].ScreenY = quad.Corner[k][1];
    v[k].CamPos[2] = quad.Corner[k][2];
    v[k].ClipCode = clipCodeOf(v[k].ScreenX, v[k].ScreenY);
  }
  return v;
}

uint8_t stencilStepOf(const Vertex& p0, const Vertex& p1, const Vertex& p2) {
  // Zero area passes the <= and gives 1. The 255 works as -1 because byte counters wrap: 3 + 255 =
  // 258 is stored as 2.
  const bool plus = (p0.ScreenX - p1.ScreenX) * (p2.ScreenY - p1.ScreenY) <=
                    (p2.ScreenX - p1.ScreenX) * (p0.ScreenY - p1.ScreenY);
  return plus ? 1 : 255;
}

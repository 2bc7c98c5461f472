// XELK_RenderClipFace: clips a triangle against the working near and far distances, then the
// left and right, then the top and bottom edges of the view (one axis per pass, both planes of
// the axis in one sweep), and draws the convex polygon left as a fan of triangles.
#include "pipeline/clip_face.h"

#include <cstddef>
#include <cstdint>

#include "pipeline/clip_code.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/face_raster.h"

namespace {

// Every edge adds at most two corners, so a pass at most doubles the polygon: a triangle leaves
// the depth pass with 6 corners at most, the x pass with 12 and the y pass with 24. A convex
// polygon never gets past 9, but codes of nearly degenerate faces need not be convex.
constexpr size_t kMaxAfterDepth = 6;
constexpr size_t kMaxAfterX = 2 * kMaxAfterDepth;
constexpr size_t kMaxAfterY = 2 * kMaxAfterX;

float lerp(float from, float to, float t) { return from - (to - from) * t; }

// Each 8-bit field of the lighting word interpolated on its own, in place.
int32_t lerpLight(int32_t from, int32_t to, float t) {
  int32_t light = 0;
  for (int32_t field : {0xFF0000, 0x00FF00, 0x0000FF}) {
    const float value = lerp(static_cast<float>(from & field), static_cast<float>(to & field), t);
    light += static_cast<int32_t>(value) & field;
  }
  return light;
}

uint16_t xBits(float x) {
  if (x < 0.0f) return kClipLeft;
  return x > static_cast<float>(XELK_ChunkyWidth - 1) ? kClipRight : 0;
}

uint16_t yBits(float y) {
  if (y < 0.0f) return kClipTop;
  return y > static_cast<float>(XELK_ChunkyHeight - 1) ? kClipBottom : 0;
}

struct Polygon {
  Vertex* corners;
  size_t count;
};

// A clipping pass: the two planes of one axis, named by their clip code bits. `cross` makes the
// point where the edge from `from` towards `to` meets the plane of `bit`. A polygon with no
// corner beyond either plane passes unchanged.
template <typename Plane>
Polygon clipPass(Polygon in, Vertex* out, const Plane& plane) {
  const uint16_t planes = plane.low | plane.high;
  uint16_t any = 0;
  for (size_t k = 0; k < in.count; ++k) any |= in.corners[k].ClipCode;
  if (!(any & planes)) return in;
  size_t n = 0;
  for (size_t k = 0; k < in.count; ++k) {
    const Vertex& a = in.corners[k];
    const Vertex& b = in.corners[k + 1 < in.count ? k + 1 : 0];
    if (a.ClipCode & b.ClipCode & planes) continue;
    if (a.ClipCode & plane.low) {
      out[n++] = plane.cross(a, b, plane.low);
    } else if (a.ClipCode & plane.high) {
      out[n++] = plane.cross(a, b, plane.high);
    } else {
      out[n++] = a;
    }
    if (b.ClipCode & plane.low) {
      out[n++] = plane.cross(b, a, plane.low);
    } else if (b.ClipCode & plane.high) {
      out[n++] = plane.cross(b, a, plane.high);
    }
  }
  return {out, n};
}

// Near and far: the new point lies at the plane's depth and is projected with its perspective
// parameter; near points also get their environment coordinates corrected for the projection.
struct DepthPlanes {
  uint16_t low = kClipNear;
  uint16_t high = kClipFar;
  DepthRange depths;

  Vertex cross(const Vertex& from, const Vertex& to, uint16_t bit) const {
    const bool near = bit == kClipNear;
    const float distance = near ? depths.nearDistance : depths.farDistance;
    const float perspective = near ? depths.nearPerspective : depths.farPerspective;
    const float t = (from.CamPos[2] - distance) / (to.CamPos[2] - from.CamPos[2]);
    const float x = lerp(from.CamPos[0], to.CamPos[0], t);
    const float y = lerp(from.CamPos[1], to.CamPos[1], t);
    const auto centreX = static_cast<float>(XELK_ChunkyWidth2);
    const auto centreY = static_cast<float>(XELK_ChunkyHeight2);
    Vertex p{};
    p.CamPos[2] = distance;
    p.ScreenX = x * perspective + centreX;
    p.ScreenY = y * perspective + centreY;
    p.EnvRow = lerp(from.EnvRow, to.EnvRow, t);
    p.EnvCol = lerp(from.EnvCol, to.EnvCol, t);
    p.TexRow = lerp(from.TexRow, to.TexRow, t);
    p.TexCol = lerp(from.TexCol, to.TexCol, t);
    p.Light = lerpLight(from.Light, to.Light, t);
    if (near) {
      p.EnvRow -= XELK_EnvCorrection * (p.ScreenY - centreY);
      p.EnvCol -= XELK_EnvCorrection * (p.ScreenX - centreX);
    }
    p.ClipCode = static_cast<uint16_t>((from.ClipCode & kClipDepthBits) | xBits(p.ScreenX) |
                                       yBits(p.ScreenY));
    return p;
  }
};

// Depth and texture coordinates interpolated in 1/z, so that they stay perspective-correct
// along a screen edge.
struct PerspectiveSample {
  float w, u, v;

  explicit PerspectiveSample(const Vertex& p) {
    if (p.CamPos[2] == 0.0f) {
      w = 100000.0f;
      u = v = 1000.0f;
    } else {
      w = 1.0f / p.CamPos[2];
      u = p.TexRow * w;
      v = p.TexCol * w;
    }
  }
};

// Left and right (Horizontal) or top and bottom: the new point lies exactly on the border; the
// other screen coordinate, the environment coordinates and the light follow linearly.
template <bool Horizontal>
struct BorderPlanes {
  uint16_t low = Horizontal ? kClipLeft : kClipTop;
  uint16_t high = Horizontal ? kClipRight : kClipBottom;

  static float& along(Vertex& p) { return Horizontal ? p.ScreenX : p.ScreenY; }
  static float& across(Vertex& p) { return Horizontal ? p.ScreenY : p.ScreenX; }
  static float along(const Vertex& p) { return Horizontal ? p.ScreenX : p.ScreenY; }
  static float across(const Vertex& p) { return Horizontal ? p.ScreenY : p.ScreenX; }

  Vertex cross(const Vertex& from, const Vertex& to, uint16_t bit) const {
    const int32_t size = Horizontal ? XELK_ChunkyWidth : XELK_ChunkyHeight;
    const float border = bit == low ? 0.0f : static_cast<float>(size - 1);
    const float t = (along(from) - border) / (along(to) - along(from));
    const PerspectiveSample f(from), g(to);
    const float w = lerp(f.w, g.w, t);
    Vertex p{};
    along(p) = border;
    across(p) = lerp(across(from), across(to), t);
    p.EnvRow = lerp(from.EnvRow, to.EnvRow, t);
    p.EnvCol = lerp(from.EnvCol, to.EnvCol, t);
    p.Light = lerpLight(from.Light, to.Light, t);
    p.CamPos[2] = 1.0f / w;
    p.TexRow = lerp(f.u, g.u, t) / w;
    p.TexCol = lerp(f.v, g.v, t) / w;
    const uint16_t kept = kClipDepthBits | (Horizontal ? kClipXBits : kClipYBits);
    const uint16_t fresh = Horizontal ? yBits(p.ScreenY) : xBits(p.ScreenX);
    p.ClipCode = static_cast<uint16_t>((from.ClipCode & kept) | fresh);
    return p;
  }
};

}  // namespace

Vertex setUpFieldsOf(const Vertex& v) {
  Vertex c{};
  c.CamPos[0] = v.CamPos[0];
  c.CamPos[1] = v.CamPos[1];
  c.CamPos[2] = v.CamPos[2];
  c.ScreenX = v.ScreenX;
  c.ScreenY = v.ScreenY;
  c.EnvRow = v.EnvRow;
  c.EnvCol = v.EnvCol;
  c.TexRow = v.TexRow;
  c.TexCol = v.TexCol;
  if (XELK_RenderPhase != XELK_PhaseShadowDepth && XELK_RenderPhase != XELK_PhaseShadowStencil) {
    c.Light = v.Light;
  }
  c.ClipCode = v.ClipCode;
  return c;
}

DepthRange workingDepthRange() {
  return {XELK_NearPlaneDistance, XELK_NearPerspectiveParam, XELK_FarPlaneDistance,
          XELK_FarPerspectiveParam};
}

void XELK_RenderClipFace(Face* face) { clipFaceWithin(*face, face->Vert, workingDepthRange()); }

void clipFaceWithin(const Face& face, const Vertex* const given[3], const DepthRange& depths) {
  Vertex corners[3] = {setUpFieldsOf(*given[0]), setUpFieldsOf(*given[1]),
                       setUpFieldsOf(*given[2])};
  Vertex depthClipped[kMaxAfterDepth];
  Vertex xClipped[kMaxAfterX];
  Vertex yClipped[kMaxAfterY];

  Polygon polygon{corners, 3};
  polygon = clipPass(polygon, depthClipped, DepthPlanes{.depths = depths});
  if (polygon.count <= 2) return;
  polygon = clipPass(polygon, xClipped, BorderPlanes<true>{});
  if (polygon.count <= 2) return;
  polygon = clipPass(polygon, yClipped, BorderPlanes<false>{});
  if (polygon.count <= 2) return;

  Face fan{};
  fan.Owner = face.Owner;
  fan.FaceEdges[0] = face.FaceEdges[0];  // a volume face's slice offset
  fan.StencilStep = face.StencilStep;
  fan.Vert[0] = &polygon.corners[0];
  for (size_t k = 1; k + 1 < polygon.count; ++k) {
    fan.Vert[1] = &polygon.corners[k];
    fan.Vert[2] = &polygon.corners[k + 1];
    XELK_RenderFace2(&fan);
  }
}

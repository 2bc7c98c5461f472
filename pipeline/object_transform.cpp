#include "pipeline/object_transform.h"

#include <algorithm>
#include <bit>

#include "numeric/fixed_point.h"
#include "pipeline/clip_code.h"
#include "scene/render_state.h"
#include "shading/module_tables.h"
#include "xelk/entity.h"

namespace {

// The frame variables a vertex loop reads, loaded once per object.
struct Projection {
  float cameraDist = XELK_CameraDist;
  float nearDist = XELK_NearPlaneDistance;
  float farDist = XELK_FarPlaneDistance;
  float centreX = static_cast<float>(XELK_ChunkyWidth2);
  float centreY = static_cast<float>(XELK_ChunkyHeight2);
  float lastX = static_cast<float>(XELK_ChunkyWidth - 1);
  float lastY = static_cast<float>(XELK_ChunkyHeight - 1);
};

// The screen offsets from the centre, kept for the environment coordinates.
struct ScreenOffset {
  float x, y;
};

ScreenOffset projectVertex(Vertex& v, const float (&m)[4][4], const Projection& p) {
  const float px = v.Position[0], py = v.Position[1], pz = v.Position[2];
  const float x = px * m[0][0] + py * m[1][0] + pz * m[2][0] + m[3][0];
  const float y = px * m[0][1] + py * m[1][1] + pz * m[2][1] + m[3][1];
  const float z = px * m[0][2] + py * m[1][2] + pz * m[2][2] + m[3][2];
  v.CamPos[0] = x;
  v.CamPos[1] = y;
  v.CamPos[2] = z;
  const float k = z > 0.0f ? p.cameraDist / z : 100.0f;
  uint16_t code = 0;
  if (z < p.nearDist) {
    code = kClipNear;
  } else if (z > p.farDist) {
    code = kClipFar;
  }
  const ScreenOffset offset{x * k, y * k};
  v.ScreenX = offset.x + p.centreX;
  v.ScreenY = offset.y + p.centreY;
  if (v.ScreenX < 0.0f) {
    code |= kClipLeft;
  } else if (v.ScreenX > p.lastX) {
    code |= kClipRight;
  }
  if (v.ScreenY < 0.0f) {
    code |= kClipTop;
  } else if (v.ScreenY > p.lastY) {
    code |= kClipBottom;
  }
  v.VertexFlags &= ~3u;
  v.ClipCode = code;
  return offset;
}

// CLUT8 seed: the vertex's base light scaled into intensities, or none, on the ambient level,
// kept within 6..254.
int32_t seedIntensity(const Vertex& v, bool baseLight) {
  int64_t light = XELK_GlobalAmbientBright;
  if (baseLight) {
    light += truncToInt32(std::bit_cast<float>(v.BaseLight) * XELK_GlobalAmbientScale * 255.0f);
  }
  if (light > 254) return 254;
  if (light <= 5) return 6;
  return static_cast<int32_t>(light);
}

// RGB15 seed: each channel of the base light scaled and raised by the ambient level, kept within
// 0..255; without a base light, the ambient colour.
int32_t seedColor(const Vertex& v, bool baseLight) {
  if (!baseLight) return static_cast<int32_t>(XELK_GlobalAmbientColor);
  const int32_t ambient[3] = {XELK_GlobalAmbientR, XELK_GlobalAmbientG, XELK_GlobalAmbientB};
  int32_t color = 0;
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    const auto channel = static_cast<float>((v.BaseLight >> shift) & 0xFF);
    const int64_t value = int64_t{truncToInt32(channel * XELK_GlobalAmbientScale)} + ambient[c];
    color |= static_cast<int32_t>(std::clamp<int64_t>(value, 0, 255)) << shift;
  }
  return color;
}

// An arc-sine table entry for a whole-number normal component. Object normals are at most 127
// long, so the index lies in 1..255; longer or undefined normals are held to the table's ends.
int32_t arcSineEntry(const int32_t* table, int32_t component) {
  return table[std::clamp(component, -128, 127) + 128];
}

}  // namespace

void XELK_TransformObjectV(Entity* entity) {
  auto& object = *static_cast<ObjectEntity*>(entity);
  const Projection projection;
  for (uint32_t i = 0; i < object.VertexCount; ++i) {
    projectVertex(object.Vertices[i], object.Matrix, projection);
  }
}

void XELK_TransformFaceNormals(Entity* entity) {
  auto& object = *static_cast<ObjectEntity*>(entity);
  const auto& r = object.NormalMatrix;
  for (uint32_t i = 0; i < object.FaceCount; ++i) {
    Face& face = object.Faces[i];
    const float nx = face.Normal[0], ny = face.Normal[1], nz = face.Normal[2];
    face.CamNormal[0] = nx * r[0][0] + ny * r[1][0] + nz * r[2][0];
    face.CamNormal[1] = nx * r[0][1] + ny * r[1][1] + nz * r[2][1];
    face.CamNormal[2] = nx * r[0][2] + ny * r[1][2] + nz * r[2][2];
    const float* corner = face.Vert[0]->CamPos;
    face.PlaneDist = corner[0] * face.CamNormal[0] + corner[1] * face.CamNormal[1] +
                     corner[2] * face.CamNormal[2];
  }
}

void XELK_TransformObjectVN(Entity* entity) {
  auto& object = *static_cast<ObjectEntity*>(entity);
  const Projection projection;
  const auto& r = object.NormalMatrix;
  const bool gouraud = (object.SurfaceFlags & SFGur) != 0;
  const bool baseLight = (object.SurfaceFlags & SFBaseLight) != 0;
  const bool rgb = XELK_RenderColorModel == 1;
  const float envCorrection = XELK_EnvCorrection;
  // Environment coordinates need the arc-sine table; without it they are left as they were.
  const int32_t* arcSine = XELK_ArcSineTable;
  for (uint32_t i = 0; i < object.VertexCount; ++i) {
    Vertex& v = object.Vertices[i];
    const ScreenOffset offset = projectVertex(v, object.Matrix, projection);
    const float nx = v.Normal[0], ny = v.Normal[1], nz = v.Normal[2];
    const int32_t ix = truncToInt32(nx * r[0][0] + ny * r[1][0] + nz * r[2][0]);
    const int32_t iy = truncToInt32(nx * r[0][1] + ny * r[1][1] + nz * r[2][1]);
    if (gouraud) {
      v.CamNormal[0] = static_cast<float>(ix);
      v.CamNormal[1] = static_cast<float>(iy);
      v.CamNormal[2] = nx * r[0][2] + ny * r[1][2] + nz * r[2][2];
      v.Light = rgb ? seedColor(v, baseLight) : seedIntensity(v, baseLight);
    }
    if (arcSine == nullptr) continue;
    int32_t ex = 0, ey = 0;
    if (v.CamPos[2] >= projection.nearDist) {
      ex = truncToInt32(offset.x * envCorrection);
      ey = truncToInt32(offset.y * envCorrection);
    }
    // 32-bit wrap-around, as the coordinates are computed in 32 bits.
    v.EnvRow = static_cast<float>(static_cast<int32_t>(
        static_cast<uint32_t>(arcSineEntry(arcSine, iy)) - static_cast<uint32_t>(ey)));
    v.EnvCol = static_cast<float>(static_cast<int32_t>(
        static_cast<uint32_t>(arcSineEntry(arcSine, ix)) - static_cast<uint32_t>(ex)));
  }
}

#include "pipeline/object_transform.h"

#include "pipeline/clip_code.h"
#include "scene/render_state.h"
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

ScreenOffset ProjectVertex(Vertex& v, const float (&m)[4][4], const Projection& p) {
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

}  // namespace

void XELK_TransformObjectV(Entity* entity) {
  auto& object = *static_cast<ObjectEntity*>(entity);
  const Projection projection;
  for (uint32_t i = 0; i < object.VertexCount; ++i) {
    ProjectVertex(object.Vertices[i], object.Matrix, projection);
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

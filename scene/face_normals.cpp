// Face and vertex normals of object meshes, once per morph form for morph objects.
#include <cmath>

#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/scene_ops.h"

namespace {

struct NormalSum {
  float x, y, z;
  uint32_t count;
};

constexpr uint32_t kFormFloats = 6;  // position x, y, z, normal x, y, z

// Face normals from the vertices' positions, summed into the corners' accumulators, then the
// vertex normals from the sums.
void computeNormals(ObjectEntity* object, NormalSum* sums) {
  for (uint32_t f = 0; f < object->FaceCount; ++f) {
    Face& face = object->Faces[f];
    const float* p0 = face.Vert[0]->Position;
    const float* p1 = face.Vert[1]->Position;
    const float* p2 = face.Vert[2]->Position;
    const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    // The squares are summed in single precision, the root taken and divided by in double.
    const double length = std::sqrt(static_cast<double>(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
    if (length != 0.0) {
      for (float& component : n) component = static_cast<float>(component / length);
    }
    for (int i = 0; i < 3; ++i) face.Normal[i] = n[i];
    for (Vertex* corner : face.Vert) {
      NormalSum& sum = sums[corner - object->Vertices];
      sum.x += n[0];
      sum.y += n[1];
      sum.z += n[2];
      ++sum.count;
    }
  }
  for (uint32_t v = 0; v < object->VertexCount; ++v) {
    const NormalSum& sum = sums[v];
    float* normal = object->Vertices[v].Normal;
    if (sum.count == 0) {
      normal[0] = normal[1] = normal[2] = 0.0f;
      continue;
    }
    const double k = sum.count;
    normal[0] = static_cast<float>(-static_cast<double>(sum.x) * 127.0 / k);
    normal[1] = static_cast<float>(-static_cast<double>(sum.y) * 127.0 / k);
    normal[2] = static_cast<float>(-static_cast<double>(sum.z) * 127.0 / k);
  }
}

}  // namespace

void XELK_CalcFacesNormal(ObjectEntity* object) {
  auto* sums = static_cast<NormalSum*>(XELK_calloc(object->VertexCount, sizeof(NormalSum)));
  if (sums == nullptr) return;
  if (object->Kind != XELK_KindMorph) {
    computeNormals(object, sums);
    XELK_free(sums);
    return;
  }
  auto* morph = static_cast<MorphEntity*>(object);
  MorphForm* form = morph->Forms;
  for (uint32_t pass = 0; pass < morph->FormCount && form != nullptr; ++pass, form = form->Next) {
    for (uint32_t v = 0; v < morph->VertexCount; ++v) {
      for (int i = 0; i < 3; ++i) morph->Vertices[v].Position[i] = form->Data[kFormFloats * v + i];
    }
    computeNormals(morph, sums);
    for (uint32_t v = 0; v < morph->VertexCount; ++v) {
      float* formNormal = form->Data + kFormFloats * v + 3;
      for (int i = 0; i < 3; ++i) formNormal[i] = morph->Vertices[v].Normal[i];
    }
    XELK_memset(sums, 0, morph->VertexCount * static_cast<uint32_t>(sizeof(NormalSum)));
  }
  XELK_free(sums);
}

// The shape track: a morph object's vertices set from its forms, a form shown exactly copied
// once (CurrentForm), or a blend of two forms along the segment.
#include <cstddef>
#include <cstdint>

#include "anim/segment_blend.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"
#include "xelk/mesh.h"

namespace {

constexpr uint32_t kFormFloats = 6;  // position x, y, z, normal x, y, z

// The form data of a key, or null for no key, a key without a form, or a form without data.
const float* formData(const Keyframe* key) {
  if (key == nullptr) return nullptr;
  const MorphForm* form = reinterpret_cast<const MorphKeyframe*>(key)->Form;
  return form != nullptr ? form->Data : nullptr;
}

MorphForm* formOf(const Keyframe* key) { return reinterpret_cast<const MorphKeyframe*>(key)->Form; }

// The vertex's position and normal, the first six floats of its record.
float* vertexFloats(Vertex& vertex) { return vertex.Position; }
static_assert(offsetof(Vertex, Normal) == 3 * sizeof(float));

void showForm(MorphEntity* morph, MorphForm* form) {
  if (form == nullptr || form->Data == nullptr || form == morph->CurrentForm) return;
  for (uint32_t v = 0; v < morph->VertexCount; ++v) {
    const float* from = form->Data + v * kFormFloats;
    float* to = vertexFloats(morph->Vertices[v]);
    for (uint32_t i = 0; i < kFormFloats; ++i) to[i] = from[i];
  }
  morph->CurrentForm = form;
}

// Every float of every vertex made from the four forms around the segment by `blend(p, a, b, q)`.
template <typename Blend>
void blendForms(MorphEntity* morph, const float* p, const float* a, const float* b, const float* q,
                Blend blend) {
  for (uint32_t v = 0; v < morph->VertexCount; ++v) {
    const uint32_t base = v * kFormFloats;
    float* to = vertexFloats(morph->Vertices[v]);
    for (uint32_t i = 0; i < kFormFloats; ++i) {
      const uint32_t k = base + i;
      to[i] = blend(p != nullptr ? p[k] : 0.0f, a[k], b[k], q != nullptr ? q[k] : 0.0f);
    }
  }
  morph->CurrentForm = nullptr;
}

}  // namespace

// A key without a form shows nothing: a frame that shows it, or blends with it, leaves the
// vertices as they are; as the key before or after a spline segment it counts as absent.
void XELK_SetMorphFrame(Entity* entity, uint32_t frame) {
  if (entity == nullptr || entity->Kind != XELK_KindMorph) return;
  auto* morph = static_cast<MorphEntity*>(entity);
  float t;
  Keyframe* start = XELK_SetFrame(&morph->MorphKeys, frame, &t);
  if (start == nullptr) return;

  const BlendMode mode = blendMode(start, t);
  if (mode == BlendMode::Start) return showForm(morph, formOf(start));
  if (mode == BlendMode::End) return showForm(morph, formOf(start->Next));

  const float* a = formData(start);
  const float* b = formData(start->Next);
  if (a == nullptr || b == nullptr) return;
  if (mode == BlendMode::Linear) {
    return blendForms(morph, nullptr, a, b, nullptr,
                      [t](float, float from, float to, float) { return linearValue(from, to, t); });
  }
  const Keyframe* before = formData(start->Prev) != nullptr ? start->Prev : nullptr;
  const Keyframe* after = formData(start->Next->Next) != nullptr ? start->Next->Next : nullptr;
  const SplineWeights weights = splineWeights(start, before, after, t);
  blendForms(morph, formData(before), a, b, formData(after),
             [&weights](float p, float from, float to, float q) { return weights.value(p, from, to, q); });
}

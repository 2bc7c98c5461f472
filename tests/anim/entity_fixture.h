// Entities, morph forms and scenes made on the engine's heap, as the scene loader makes them,
// for the animation tests; they are freed by the engine's own free operations.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "tests/anim/track_fixture.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/memory.h"
#include "xelk/mesh.h"
#include "xelk/scene.h"

namespace xelk::test {

template <typename Record>
Record* newEntity(uint32_t kind, uint32_t flags = EFVisible) {
  auto* entity = static_cast<Record*>(XELK_calloc(1, sizeof(Record)));
  entity->Kind = kind;
  entity->Flags = flags;
  return entity;
}

inline char* heapString(const char* text) {
  auto* copy = static_cast<char*>(XELK_malloc(static_cast<uint32_t>(std::strlen(text) + 1)));
  std::strcpy(copy, text);
  return copy;
}

// A morph object of `vertexCount` vertices and no forms yet.
inline MorphEntity* newMorph(uint32_t vertexCount) {
  auto* morph = newEntity<MorphEntity>(XELK_KindMorph);
  morph->VertexCount = vertexCount;
  morph->Vertices = static_cast<Vertex*>(XELK_calloc(vertexCount, sizeof(Vertex)));
  return morph;
}

// Appends a form whose data is the given 6 floats per vertex.
inline MorphForm* addForm(MorphEntity* morph, const char* name, const std::vector<float>& data) {
  auto* form = static_cast<MorphForm*>(XELK_calloc(1, sizeof(MorphForm)));
  form->Name = heapString(name);
  form->Data = static_cast<float*>(XELK_calloc(static_cast<uint32_t>(data.size()), sizeof(float)));
  std::memcpy(form->Data, data.data(), data.size() * sizeof(float));
  MorphForm** link = &morph->Forms;
  while (*link != nullptr) link = &(*link)->Next;
  *link = form;
  ++morph->FormCount;
  return form;
}

// A form of `vertexCount` vertices whose every float is `value`.
inline MorphForm* addFlatForm(MorphEntity* morph, const char* name, float value) {
  return addForm(morph, name, std::vector<float>(morph->VertexCount * 6, value));
}

inline Keyframe* newMorphKey(MorphEntity* morph, uint32_t frame, MorphForm* form, uint32_t flags) {
  const TagItem tags[] = {{XELKT_MorphKFEntity, word(morph)},
                          {XELKT_KFFrame, frame},
                          {XELKT_MorphKFForm, word(form)},
                          {XELKT_KFFlags, flags},
                          {TAG_DONE, 0}};
  return XELK_NewMorphKFA(tags);
}

// A key of one of the float kinds whose values are set after creation.
inline Keyframe* newValueKey(Keyframe* (*create)(const TagItem*), uint32_t ownerTag, Entity* owner,
                             uint32_t frame, std::initializer_list<float> values, uint32_t flags = 0) {
  const TagItem tags[] = {{ownerTag, word(owner)}, {XELKT_KFFrame, frame}, {XELKT_KFFlags, flags}, {TAG_DONE, 0}};
  Keyframe* key = create(tags);
  int i = 0;
  for (float value : values) valuesOf(key)[i++] = value;
  return key;
}

// A scene of the given entities in list order, with a camera.
inline Scene* newScene(std::initializer_list<Entity*> entities, CameraEntity* camera = nullptr) {
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  scene->Camera = camera != nullptr ? camera : newEntity<CameraEntity>(XELK_KindCamera);
  Entity** link = &scene->Entities;
  for (Entity* entity : entities) {
    *link = entity;
    link = &entity->Next;
    ++scene->EntityCount;
  }
  return scene;
}

}  // namespace xelk::test

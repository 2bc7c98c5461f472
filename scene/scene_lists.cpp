// Moving entities between scenes and taking them out.
#include "scene/record_list.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

uint32_t XELK_AddEntities(Scene* scene, Scene* other) {
  appendList(&scene->Entities, other->Entities);
  appendList(&scene->Maps, other->Maps);
  appendList(&scene->LUTs, other->LUTs);
  appendList(&scene->LightEffects, other->LightEffects);
  appendList(&scene->GlowBuffers, other->GlowBuffers);
  scene->EntityCount += other->EntityCount;
  return XELK_AllocDeepBuffer(scene);
}

void XELK_RemoveEntity(Scene* scene, Entity* entity) {
  Entity** link = &scene->Entities;
  while (*link != nullptr && *link != entity) link = &(*link)->Next;
  if (*link == nullptr) return;
  *link = entity->Next;
  for (Entity* other = scene->Entities; other != nullptr; other = other->Next) {
    if (other->Parent == entity) other->Parent = nullptr;
  }
  // The camera is no list member, but may have the entity as its parent too.
  if (scene->Camera != nullptr && scene->Camera->Parent == entity) scene->Camera->Parent = nullptr;
  XELK_FreeEntity(scene, entity);
  --scene->EntityCount;
}

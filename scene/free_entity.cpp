// Freeing entities and scenes with everything they own, in a fixed order.
#include <initializer_list>

#include "scene/entity_tracks.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/glow.h"
#include "xelk/keyframe.h"
#include "xelk/light_effect.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/shadow.h"

namespace {

void freeKeys(KeyframeTrack* track) {
  if (track == nullptr) return;
  for (Keyframe* key = track->First; key != nullptr;) {
    Keyframe* next = key->Next;
    XELK_free(key);
    key = next;
  }
  track->First = nullptr;
  track->Last = nullptr;
}

// Every track the entity's kind carries, while its keys are still linked: the shape keys go
// before the forms are removed, which would otherwise unlink them and leave them unowned.
void freeTracks(Entity* entity) {
  for (KeyframeTrack* track : {motionTrack(entity), glowTrack(entity), morphTrack(entity),
                               intensityTrack(entity), fovTrack(entity)}) {
    freeKeys(track);
  }
}

void freeForms(MorphEntity* morph) {
  while (morph->Forms != nullptr) XELK_RemoveMorphForm(morph, morph->Forms);
}

// The maps and slice stacks of a volume; its object fields point into the stacks and own nothing.
void freeVolumeBuffers(VolumeEntity* volume) {
  XELK_free(volume->VolumeColorMap);
  XELK_free(volume->VolumeTransMap);
  for (Vertex* vertices : volume->SliceVertices) XELK_free(vertices);
  for (Face* faces : volume->SliceFaces) XELK_free(faces);
}

void freeMesh(ObjectEntity* object) {
  XELK_free(object->Vertices);
  XELK_free(object->Edges);
  XELK_free(object->Faces);
  if (object->SurfaceFlags & SFDLS) XELK_free(object->EnvTexels);
  XELK_free(object->TransTable);
  XELK_free(object->GlowMask);
}

// Buffers no object uses any more (an entity freed without its scene leaves its buffer there).
void freeGlowBuffers(Scene* scene) {
  const TagItem fromScene[] = {{XELKT_LUTFreeScene, reinterpret_cast<uintptr_t>(scene)}, {TAG_DONE, 0}};
  while (GlowDistBuffer* buffer = scene->GlowBuffers) {
    scene->GlowBuffers = buffer->Next;
    XELK_free(buffer->Dist);
    if (buffer->TintLUT != nullptr) XELK_FreeLUTA(buffer->TintLUT, fromScene);
    XELK_free(buffer);
  }
}

}  // namespace

// The scene is needed to release a shared glow buffer.
void XELK_FreeEntity(Scene* scene, Entity* entity) {
  if (entity == nullptr) return;
  XELK_free(entity->Name);
  freeTracks(entity);
  switch (entity->Kind) {
    case XELK_KindLight:
      XELK_RemoveShadowVolume(entity);
      break;
    case XELK_KindVolume:
      freeVolumeBuffers(static_cast<VolumeEntity*>(entity));
      break;
    case XELK_KindObject:
      XELK_FreeGlowDistBuffer(scene, static_cast<ObjectEntity*>(entity));
      freeMesh(static_cast<ObjectEntity*>(entity));
      break;
    case XELK_KindMorph:
      XELK_FreeGlowDistBuffer(scene, static_cast<ObjectEntity*>(entity));
      freeMesh(static_cast<ObjectEntity*>(entity));
      freeForms(static_cast<MorphEntity*>(entity));
      break;
    default:
      break;
  }
  XELK_free(entity);
}

void XELK_FreeScene(Scene* scene) {
  if (scene == nullptr) return;
  XELK_FreeEntity(nullptr, scene->Camera);
  scene->Camera = nullptr;  // removing the entities below must not touch it
  XELK_FreeDeepBuffer(scene);
  while (scene->Entities != nullptr) XELK_RemoveEntity(scene, scene->Entities);
  const TagItem allEffects[] = {{XELKT_LEffectFreeAll, 1}, {TAG_DONE, 0}};
  XELK_FreeLightEffectA(scene->LightEffects, allEffects);
  freeGlowBuffers(scene);
  for (Map* map = scene->Maps; map != nullptr;) {
    Map* next = map->Next;
    XELK_FreeMap(map);
    map = next;
  }
  const TagItem force[] = {{XELKT_LUTFreeForce, 1}, {TAG_DONE, 0}};
  for (LUT* lut = scene->LUTs; lut != nullptr;) {
    LUT* next = lut->Next;
    XELK_FreeLUTA(lut, force);
    lut = next;
  }
  // The fog depth table is made by the fog attributes for this scene alone: it goes with it.
  XELK_free(scene->FogIndexTable);
  XELK_free(scene);
}

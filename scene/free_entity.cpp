// Freeing entities and scenes with everything they own, in a fixed order.
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/keyframe.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace {

void freeKeys(const KeyframeTrack& track) {
  for (Keyframe* key = track.First; key != nullptr;) {
    Keyframe* next = key->Next;
    XELK_free(key);
    key = next;
  }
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

}  // namespace

// The scene is needed to release a shared glow buffer, which joins the object steps once glow
// buffers exist; a light's shadow volume and a morph object's forms are likewise released by
// their own operations.
void XELK_FreeEntity([[maybe_unused]] Scene* scene, Entity* entity) {
  if (entity == nullptr) return;
  XELK_free(entity->Name);
  freeKeys(entity->EntityKeys);
  switch (entity->Kind) {
    case XELK_KindVolume:
      freeVolumeBuffers(static_cast<VolumeEntity*>(entity));
      break;
    case XELK_KindObject:
    case XELK_KindMorph:
      freeMesh(static_cast<ObjectEntity*>(entity));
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
  // The light effects, the glow buffers and the maps join these steps here, in that order,
  // with the operations that free them.
  const TagItem force[] = {{XELKT_LUTFreeForce, 1}, {TAG_DONE, 0}};
  for (LUT* lut = scene->LUTs; lut != nullptr;) {
    LUT* next = lut->Next;
    XELK_FreeLUTA(lut, force);
    lut = next;
  }
  XELK_free(scene);
}

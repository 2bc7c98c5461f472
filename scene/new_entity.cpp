// New entities made by the host: lights and volumes.
#include "scene/string_copy.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/volume.h"

namespace {

// A zero-filled record of the kind with its name, visible; null when either allocation fails.
template <typename Record>
Entity* newNamedEntity(uint32_t kind, const char* name) {
  auto* entity = static_cast<Record*>(XELK_calloc(1, sizeof(Record)));
  if (entity == nullptr) return nullptr;
  entity->Name = copyString(name);
  if (entity->Name == nullptr) {
    XELK_free(entity);
    return nullptr;
  }
  entity->Kind = kind;
  entity->Flags = EFVisible;
  return entity;
}

}  // namespace

Entity* XELK_NewEntityA(const TagItem* tags) {
  Entity* entity = nullptr;
  if (const TagItem* kind = FindTagItem(XELKT_EntityKind, tags)) {
    switch (static_cast<uint32_t>(kind->ti_Data)) {
      case XELK_KindLight:
        // Scale 0, 0, 0 and the light off, as every other field.
        entity = newNamedEntity<LightEntity>(XELK_KindLight, "light");
        break;
      case XELK_KindVolume:
        entity = newNamedEntity<VolumeEntity>(XELK_KindVolume, "volume");
        if (entity != nullptr) {
          // One slice per stack, no size and no colour: it covers nothing until given them.
          const TagItem oneVoxel[] = {{XELKT_VolumeResX, 1}, {XELKT_VolumeResY, 1},
                                      {XELKT_VolumeResZ, 1}, {TAG_DONE, 0}};
          XELK_SetVolumeAttrsA(entity, oneVoxel);
        }
        break;
      default:
        break;
    }
  }
  auto* scene = reinterpret_cast<Scene*>(GetTagData(XELKT_EntityScene, 0, tags));
  if (entity != nullptr && scene != nullptr) {
    entity->Next = scene->Entities;
    scene->Entities = entity;
    ++scene->EntityCount;
    XELK_AllocDeepBuffer(scene);  // room for the new entity's entries; the result is not used
  }
  return entity;
}

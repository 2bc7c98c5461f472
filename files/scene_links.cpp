/*
 * Makes a freshly read scene ready to render, in one pass over the entity list and then over the
 * scene itself. Each entity first gets its parent, then, depending on its kind, its morph shape,
 * normals, colour tables and effect. Pending names are keyed by record address, so no record may
 * move or be freed between reading and linking. The first failure fills the shared fault and
 * passes back up as false, with everything linked so far left in place. Without a palette, the
 * objects' colour tables and the fog setup are skipped.
 */
#include "files/scene_links.h"

#include "files/effect_chunks.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/fog.h"
#include "xelk/glow.h"
#include "xelk/light_effect.h"
#include "xelk/lights.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/palette.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace {

constexpr uint32_t kMipFilter = 2;
constexpr uint32_t kAllMipLevels = 0xFFFF;

// Returns false so that a caller can fail in one expression. A fault with no name behind it, such
// as a failed allocation, has 0 for chunk and offset.
bool failed(SceneFileFault& fault, uint32_t reason, const PendingName* where = nullptr) {
  fault = {where != nullptr ? where->chunk : 0, where != nullptr ? where->offset : 0, reason};
  return false;
}

// The first record of the list named `name`; records without a name never match.
template <typename Record>
Record* findNamed(Record* list, const std::string& name) {
  for (Record* record = list; record != nullptr; record = record->Next) {
    if (record->Name != nullptr && name == record->Name) return record;
  }
  return nullptr;
}

// An entity with no entry in the map is no error, and its field stays as it was. A name that
// matches nothing leaves the field null and reports where its chunk stood.
template <typename Record>
bool linkName(std::unordered_map<Entity*, PendingName>& names, Entity* entity, Record* list,
              Record*& field, uint32_t reason, SceneFileFault& fault) {
  const auto found = names.find(entity);
  if (found == names.end()) return true;
  field = findNamed(list, found->second.name);
  return field != nullptr || failed(fault, reason, &found->second);
}

// Every shape key names a form of the object, every form has data when the object has vertices;
// then the vertices take the shape of frame 0.
bool linkForms(MorphEntity* morph, PendingNames& names, SceneFileFault& fault) {
  for (MorphForm* form = morph->Forms; form != nullptr; form = form->Next) {
    if (form->Data == nullptr && morph->VertexCount != 0) return failed(fault, SFREmptyForm);
  }
  for (Keyframe* key = morph->MorphKeys.First; key != nullptr; key = key->Next) {
    // A key that was read without a form name has no entry, so it fails here without a position.
    const auto found = names.forms.find(key);
    if (found == names.forms.end()) return failed(fault, SFRNoForm);
    MorphForm* form = findNamed(morph->Forms, found->second.name);
    if (form == nullptr) return failed(fault, SFRNoForm, &found->second);
    // The cast needs the keys of this track to be MorphKeyframe records that begin with their
    // Keyframe part.
    reinterpret_cast<MorphKeyframe*>(key)->Form = form;
  }
  XELK_SetMorphFrame(morph, 0);
  return true;
}

// A filter of 3 has the tested bit, a filter of 1 does not. A map that already has levels is left
// alone, which matters when objects share one.
void addMips(Map* map, uint32_t filter) {
  if (map != nullptr && (filter & kMipFilter) != 0 && map->MipLevels == 0)
    XELK_AddMipToMap(map, kAllMipLevels);
}

bool finishObject(Scene* scene, ObjectEntity* object, PendingNames& names, Palette* palette,
                  SceneFileFault& fault) {
  XELK_CalcFacesNormal(object);
  if (palette != nullptr) {
    XELK_UpdateObjectColorIndex(object, palette);
    if ((object->SurfaceFlags & SFTrn) != 0 && XELK_PrecalcTransLUT(object, palette) == nullptr) {
      return failed(fault, SFRNoTable);
    }
  }
  if ((object->SurfaceFlags & SFDLS) != 0) {
    if (XELK_EnableObjectDLS(object) == 0) return failed(fault, SFROutOfMemory);
  } else {
    XELK_DisableObjectDLS(object);
  }
  // The table is asked for with the scene and palette, not the object, so several Gouraud objects
  // make the same request.
  if ((object->SurfaceFlags & SFGur) != 0 && palette != nullptr &&
      XELK_AllocGouraudShadeLUT(scene, palette) == 0) {
    return failed(fault, SFRNoTable);
  }
  if (!linkName(names.effects, object, scene->LightEffects, object->LightEffect, SFRNoEffect,
                fault))
    return false;
  addMips(object->TxtMap, object->TxtFilter);
  addMips(object->EnvMap, object->EnvFilter);
  return true;
}

bool finishEntity(Scene* scene, Entity* entity, PendingNames& names, Palette* palette,
                  SceneFileFault& fault) {
  if (!linkName(names.parents, entity, scene->Entities, entity->Parent, SFRNoParent, fault))
    return false;
  switch (entity->Kind) {
    case XELK_KindMorph:
      // Forms come first because they set the vertices from which finishObject then gets the face
      // normals.
      if (!linkForms(static_cast<MorphEntity*>(entity), names, fault)) return false;
      return finishObject(scene, static_cast<ObjectEntity*>(entity), names, palette, fault);
    case XELK_KindObject:
      return finishObject(scene, static_cast<ObjectEntity*>(entity), names, palette, fault);
    case XELK_KindLight: {
      auto* light = static_cast<LightEntity*>(entity);
      return linkName(names.effects, entity, scene->LightEffects, light->LightEffect, SFRNoEffect,
                      fault);
    }
    default:
      return true;
  }
}

}  // namespace

bool linkScene(Scene* scene, PendingNames& names, Palette* palette, SceneFileFault& fault) {
  for (Entity* entity = scene->Entities; entity != nullptr; entity = entity->Next) {
    if (!finishEntity(scene, entity, names, palette, fault)) return false;
  }
  Entity* camera = scene->Camera;
  // The camera must exist by now. Its parent is looked up among the scene's entities, like that of
  // any other entity.
  if (!linkName(names.parents, camera, scene->Entities, camera->Parent, SFRNoParent, fault))
    return false;
  if (!finishEffects(scene->LightEffects, scene, palette)) return failed(fault, SFRNoTable);
  XELK_AllocGlowDistBuffers(scene, nullptr);  // a scene without them still renders, without glow
  if (palette != nullptr) {
    const TagItem fog[] = {{XELKT_FogPalette, reinterpret_cast<uintptr_t>(palette)},
                           {XELKT_FogMinDistance, uint32_t(scene->FogMinDistance)},
                           {TAG_DONE, 0}};
    XELK_SetFogAttrsA(scene, fog);
    XELK_UpdateBackColorIndex(scene, palette);
  }
  // Only a result of 1 counts as success; the fault is filled only otherwise.
  return XELK_AllocDeepBuffer(scene) == 1 || failed(fault, SFROutOfMemory);
}

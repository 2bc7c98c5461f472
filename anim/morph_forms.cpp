// Removing a morph object's form, and with it the keys that showed it from the shape track.
#include "scene/entity_tracks.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/keyframe.h"
#include "xelk/memory.h"
#include "xelk/mesh.h"

void XELK_RemoveMorphForm(Entity* entity, MorphForm* form) {
  if (entity == nullptr || entity->Kind != XELK_KindMorph || form == nullptr) return;
  auto* morph = static_cast<MorphEntity*>(entity);
  MorphForm** link = &morph->Forms;
  while (*link != nullptr && *link != form) link = &(*link)->Next;
  if (*link == nullptr) return;
  *link = form->Next;
  XELK_free(form->Name);
  XELK_free(form->Data);
  XELK_free(form);
  --morph->FormCount;
  if (morph->CurrentForm == form) morph->CurrentForm = nullptr;

  // The keys stay the caller's; only their link to the track goes.
  for (Keyframe* key = morph->MorphKeys.First; key != nullptr;) {
    Keyframe* next = key->Next;
    if (reinterpret_cast<MorphKeyframe*>(key)->Form == form) XELK_RemoveMorphKF(entity, key);
    key = next;
  }
}

// Keys bound to an entity's track of one kind: create, delete, add and remove, the same four for
// every kind, the track found from the owner's kind.
#include "scene/entity_tracks.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"

namespace {

using TrackOf = KeyframeTrack* (*)(Entity*);

// Each constant below fills in one row, and the helpers take a row, so the public functions of a
// kind differ from those of another mainly in the row they pass.
struct KeyKind {
  uint32_t size;
  TrackOf trackOf;
  // Creating and deleting look the owner up under different tags, so an owner given under one is
  // not seen by the other operation.
  uint32_t ownerTag;      // create
  uint32_t fromOwnerTag;  // delete
};

constexpr KeyKind kMotion{sizeof(EntityKeyframe), motionTrack, XELKT_EntityKFEntity,
                          XELKT_EntityKFFromEntity};
constexpr KeyKind kShape{sizeof(MorphKeyframe), morphTrack, XELKT_MorphKFEntity,
                         XELKT_MorphKFFromEntity};
constexpr KeyKind kIntensity{sizeof(IntensityKeyframe), intensityTrack, XELKT_IntensityKFEntity,
                             XELKT_IntensityKFFromEntity};
constexpr KeyKind kFieldOfView{sizeof(FOVKeyframe), fovTrack, XELKT_FOVKFEntity,
                               XELKT_FOVKFFromEntity};
constexpr KeyKind kGlow{sizeof(GlowKeyframe), glowTrack, XELKT_GlowKFEntity, XELKT_GlowKFFromEntity};

// Without the tag the owner is null, and that null goes on to the kind's trackOf.
Entity* entityTag(uint32_t tag, const TagItem* tags) {
  return reinterpret_cast<Entity*>(GetTagData(tag, 0, tags));
}

uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

// The kind's size and the owner's track come first; the caller's list follows, so its frame and
// flag tags apply while size and track stay the kind's.
Keyframe* newKey(const KeyKind& kind, Entity* owner, const TagItem* tags) {
  // The list lives on the stack, which is enough because XELK_NewKeyframeA only reads it during
  // the call.
  const TagItem list[] = {{XELKT_KFSize, kind.size},
                          {XELKT_KFTrack, word(kind.trackOf(owner))},
                          {TAG_MORE, word(tags)}};
  // The result may be a key the track already holds: with a key at frame 10, asking for frame 10
  // again returns that one with its flags updated. Without a track a new key comes back unlinked,
  // for the caller to add later.
  return XELK_NewKeyframeA(list);
}

// The result is the key's former position in the track, counted from 0. A result of -1 does not
// mean the key still exists: one with no neighbours that the track does not hold is freed and
// still reports -1.
int32_t deleteKey(const KeyKind& kind, Keyframe* key, const TagItem* tags) {
  if (key == nullptr) return -1;
  // Standing first, this track hides any XELKT_KFFromTrack in the caller's list, even when it is
  // null.
  const TagItem list[] = {{XELKT_KFFromTrack, word(kind.trackOf(entityTag(kind.fromOwnerTag, tags)))},
                          {TAG_MORE, word(tags)}};
  return XELK_DeleteKeyframeA(key, list);
}

// A snapshot of the owner's present state.
void recordState(EntityKeyframe* key, const Entity* owner) {
  // Runs after the flag tags were applied, so the owner's visibility decides KFHidden whatever the
  // caller's XELKT_KFFlags said. The other flag bits stay as the tags left them.
  if (owner->Flags & EFVisible) {
    key->Key.Flags &= ~KFHidden;
  } else {
    key->Key.Flags |= KFHidden;
  }
  // These are the nine floats that XELK_SetEntityFrame later writes back into the entity.
  for (int i = 0; i < 3; ++i) {
    key->Position[i] = owner->Position[i];
    key->Rotation[i] = owner->Rotation[i];
    key->Scale[i] = owner->Scale[i];
  }
}

}  // namespace

Keyframe* XELK_NewEntityKFA(const TagItem* tags) {
  Entity* owner = entityTag(kMotion.ownerTag, tags);
  Keyframe* key = newKey(kMotion, owner, tags);
  // A reused key is recorded again too, so a second call at the same frame replaces its earlier
  // position, rotation and scale.
  if (key != nullptr && owner != nullptr) recordState(reinterpret_cast<EntityKeyframe*>(key), owner);
  return key;
}

Keyframe* XELK_NewMorphKFA(const TagItem* tags) {
  Keyframe* key = newKey(kShape, entityTag(kShape.ownerTag, tags), tags);
  // The tag is searched for rather than read with a default, so that leaving it out keeps the form
  // of a reused key, while giving it with null clears the form.
  const TagItem* form = FindTagItem(XELKT_MorphKFForm, tags);
  if (key != nullptr && form != nullptr) {
    // Only the pointer is stored. XELK_RemoveMorphForm finds the keys to unlink by comparing it.
    reinterpret_cast<MorphKeyframe*>(key)->Form = reinterpret_cast<MorphForm*>(form->ti_Data);
  }
  return key;
}

// Unlike an entity key, this one takes no value from its owner; setting Intensity is left to the
// caller.
Keyframe* XELK_NewIntensityKFA(const TagItem* tags) {
  return newKey(kIntensity, entityTag(kIntensity.ownerTag, tags), tags);
}
Keyframe* XELK_NewFOVKFA(const TagItem* tags) {
  return newKey(kFieldOfView, entityTag(kFieldOfView.ownerTag, tags), tags);
}
Keyframe* XELK_NewGlowKFA(const TagItem* tags) {
  return newKey(kGlow, entityTag(kGlow.ownerTag, tags), tags);
}

int32_t XELK_DeleteEntityKFA(Keyframe* key, const TagItem* tags) { return deleteKey(kMotion, key, tags); }
int32_t XELK_DeleteMorphKFA(Keyframe* key, const TagItem* tags) { return deleteKey(kShape, key, tags); }
int32_t XELK_DeleteIntensityKFA(Keyframe* key, const TagItem* tags) {
  return deleteKey(kIntensity, key, tags);
}
int32_t XELK_DeleteFOVKFA(Keyframe* key, const TagItem* tags) {
  return deleteKey(kFieldOfView, key, tags);
}
int32_t XELK_DeleteGlowKFA(Keyframe* key, const TagItem* tags) { return deleteKey(kGlow, key, tags); }

// Adding does not look for a key already at that frame, as creating does, so two keys can share
// one. The key must have been made with this kind's size, since evaluation reads nine floats
// behind its common part.
int32_t XELK_AddEntityKF(Entity* entity, Keyframe* key) { return XELK_AddKeyframe(motionTrack(entity), key); }
int32_t XELK_AddMorphKF(Entity* entity, Keyframe* key) { return XELK_AddKeyframe(morphTrack(entity), key); }
int32_t XELK_AddIntensityKF(Entity* entity, Keyframe* key) {
  return XELK_AddKeyframe(intensityTrack(entity), key);
}
int32_t XELK_AddFOVKF(Entity* entity, Keyframe* key) { return XELK_AddKeyframe(fovTrack(entity), key); }
int32_t XELK_AddGlowKF(Entity* entity, Keyframe* key) { return XELK_AddKeyframe(glowTrack(entity), key); }

// Removing only unlinks: the key stays allocated and can be added again or deleted.
int32_t XELK_RemoveEntityKF(Entity* entity, Keyframe* key) {
  return XELK_RemoveKeyframe(motionTrack(entity), key);
}
int32_t XELK_RemoveMorphKF(Entity* entity, Keyframe* key) {
  return XELK_RemoveKeyframe(morphTrack(entity), key);
}
int32_t XELK_RemoveIntensityKF(Entity* entity, Keyframe* key) {
  return XELK_RemoveKeyframe(intensityTrack(entity), key);
}
int32_t XELK_RemoveFOVKF(Entity* entity, Keyframe* key) {
  return XELK_RemoveKeyframe(fovTrack(entity), key);
}
int32_t XELK_RemoveGlowKF(Entity* entity, Keyframe* key) {
  return XELK_RemoveKeyframe(glowTrack(entity), key);
}

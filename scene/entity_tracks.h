// The keyframe tracks an entity's record carries, by kind: every entity its motion track, the
// object kinds (objects, morph objects, volumes) a glow track, morph objects a shape track,
// lights an intensity track, the camera a field-of-view track. Null when the kind has none.
#pragma once

#include "xelk/entity.h"
#include "xelk/keyframe.h"

inline bool hasObjectFields(const Entity* entity) {
  return entity->Kind == XELK_KindObject || entity->Kind == XELK_KindMorph ||
         entity->Kind == XELK_KindVolume;
}

inline KeyframeTrack* motionTrack(Entity* entity) {
  return entity != nullptr ? &entity->EntityKeys : nullptr;
}

inline KeyframeTrack* glowTrack(Entity* entity) {
  if (entity == nullptr || !hasObjectFields(entity)) return nullptr;
  return &static_cast<ObjectEntity*>(entity)->GlowKeys;
}

inline KeyframeTrack* morphTrack(Entity* entity) {
  if (entity == nullptr || entity->Kind != XELK_KindMorph) return nullptr;
  return &static_cast<MorphEntity*>(entity)->MorphKeys;
}

inline KeyframeTrack* intensityTrack(Entity* entity) {
  if (entity == nullptr || entity->Kind != XELK_KindLight) return nullptr;
  return &static_cast<LightEntity*>(entity)->IntensityKeys;
}

inline KeyframeTrack* fovTrack(Entity* entity) {
  if (entity == nullptr || entity->Kind != XELK_KindCamera) return nullptr;
  return &static_cast<CameraEntity*>(entity)->FOVKeys;
}

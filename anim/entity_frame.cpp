// Setting entities, and a whole scene, to a frame: each track evaluated into its live fields.
#include <cstddef>

#include "scene/entity_tracks.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"
#include "xelk/scene.h"

namespace {

// An empty track, or an entity without it, leaves the values as they are.
void evaluate(KeyframeTrack* track, uint32_t frame, float* values, uint32_t count) {
  float fraction;
  if (Keyframe* start = XELK_SetFrame(track, frame, &fraction)) {
    XELK_SetFrameValueFLOAT(start, values, count, fraction);
  }
}

}  // namespace

void XELK_SetEntityFrame(Entity* entity, uint32_t frame) {
  if (entity == nullptr) return;
  float fraction;
  Keyframe* start = XELK_SetFrame(&entity->EntityKeys, frame, &fraction);
  if (start == nullptr) return;
  // Position, rotation and scale lie one after another, as the key's nine values do.
  static_assert(offsetof(Entity, Scale) - offsetof(Entity, Position) == 6 * sizeof(float));
  XELK_SetFrameValueFLOAT(start, entity->Position, 9, fraction);
  if (start->Flags & KFHidden) {
    entity->Flags &= ~EFVisible;
  } else {
    entity->Flags |= EFVisible;
  }
}

void XELK_SetIntensityFrame(Entity* entity, uint32_t frame) {
  if (KeyframeTrack* track = intensityTrack(entity)) {
    evaluate(track, frame, &static_cast<LightEntity*>(entity)->Intensity, 1);
  }
}

void XELK_SetFieldOfViewFrame(Entity* entity, uint32_t frame) {
  if (KeyframeTrack* track = fovTrack(entity)) {
    evaluate(track, frame, &static_cast<CameraEntity*>(entity)->FieldOfView, 1);
  }
}

void XELK_SetGlowFrame(Entity* entity, uint32_t frame) {
  if (KeyframeTrack* track = glowTrack(entity)) {
    evaluate(track, frame, static_cast<ObjectEntity*>(entity)->Glow, 2);
  }
}

// Volumes get only their motion; the glow track is evaluated whatever the glow surface flag says.
void XELK_SetSceneFrame(Scene* scene, uint32_t frame) {
  if (scene == nullptr) return;
  for (Entity* entity = scene->Entities; entity != nullptr; entity = entity->Next) {
    XELK_SetEntityFrame(entity, frame);
    switch (entity->Kind) {
      case XELK_KindMorph:
        XELK_SetMorphFrame(entity, frame);
        XELK_SetGlowFrame(entity, frame);
        break;
      case XELK_KindObject:
        XELK_SetGlowFrame(entity, frame);
        break;
      case XELK_KindLight:
        XELK_SetIntensityFrame(entity, frame);
        break;
      default:
        break;
    }
  }
  XELK_SetEntityFrame(scene->Camera, frame);
  XELK_SetFieldOfViewFrame(scene->Camera, frame);
}

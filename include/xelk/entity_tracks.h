// The tracks of entities: motion (every entity), shape (morph objects), intensity (lights), glow
// (objects) and field of view (the camera); their keys bound to an owner, the removal of a morph
// form, and setting an entity or a whole scene to a frame.
//
// An entity of a kind without the track (a light's glow, say) counts as no owner: a create or
// delete then links nothing, Add and Remove answer -1 and setting a frame changes nothing.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"  // the frame and flag tags every create operation takes
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct Entity Entity;
typedef struct MorphForm MorphForm;
typedef struct Scene Scene;

enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_EntityKFEntity = 0x803D1010,         // entity whose motion track receives the key
  XELKT_EntityKFFromEntity = 0x803D1011,     // entity whose motion track loses the key
  XELKT_MorphKFEntity = 0x803D1030,          // morph object whose shape track receives the key
  XELKT_MorphKFFromEntity = 0x803D1031,      // morph object whose shape track loses the key
  XELKT_MorphKFForm = 0x803D1032,            // form shown at the new key
  XELKT_IntensityKFEntity = 0x803D1040,      // light whose intensity track receives the key
  XELKT_IntensityKFFromEntity = 0x803D1041,  // light whose intensity track loses the key
  XELKT_FOVKFEntity = 0x803D1050,            // camera whose field-of-view track receives the key
  XELKT_FOVKFFromEntity = 0x803D1051,        // camera whose field-of-view track loses the key
  XELKT_GlowKFEntity = 0x803D1060,           // object whose glow track receives the key
  XELKT_GlowKFFromEntity = 0x803D1061,       // object whose glow track loses the key
};

// Create: a key of the kind's size in the owner's track (XELK_NewKeyframeA with the caller's
// frame and flag tags). A motion key records the owner's present position, rotation, scale and
// visibility; a morph key the form of XELKT_MorphKFForm; the other kinds start at 0.0.
Keyframe* XELK_NewEntityKFA(const TagItem* tags);
Keyframe* XELK_NewMorphKFA(const TagItem* tags);
Keyframe* XELK_NewIntensityKFA(const TagItem* tags);
Keyframe* XELK_NewFOVKFA(const TagItem* tags);
Keyframe* XELK_NewGlowKFA(const TagItem* tags);
// Delete: XELK_DeleteKeyframeA from the owner's track; -1 for a null key.
int32_t XELK_DeleteEntityKFA(Keyframe* key, const TagItem* tags);
int32_t XELK_DeleteMorphKFA(Keyframe* key, const TagItem* tags);
int32_t XELK_DeleteIntensityKFA(Keyframe* key, const TagItem* tags);
int32_t XELK_DeleteFOVKFA(Keyframe* key, const TagItem* tags);
int32_t XELK_DeleteGlowKFA(Keyframe* key, const TagItem* tags);
// Add and Remove: XELK_AddKeyframe and XELK_RemoveKeyframe on the entity's track of the kind.
int32_t XELK_AddEntityKF(Entity* entity, Keyframe* key);
int32_t XELK_AddMorphKF(Entity* entity, Keyframe* key);
int32_t XELK_AddIntensityKF(Entity* entity, Keyframe* key);
int32_t XELK_AddFOVKF(Entity* entity, Keyframe* key);
int32_t XELK_AddGlowKF(Entity* entity, Keyframe* key);
int32_t XELK_RemoveEntityKF(Entity* entity, Keyframe* key);
int32_t XELK_RemoveMorphKF(Entity* entity, Keyframe* key);
int32_t XELK_RemoveIntensityKF(Entity* entity, Keyframe* key);
int32_t XELK_RemoveFOVKF(Entity* entity, Keyframe* key);
int32_t XELK_RemoveGlowKF(Entity* entity, Keyframe* key);

// Unlinks and frees a form of the morph object (its name and data too). The keys that showed it
// leave the shape track but are not freed: they belong to the caller from then on. A form that
// is not the entity's changes nothing.
void XELK_RemoveMorphForm(Entity* entity, MorphForm* form);

// Frame setting: each track evaluated into the entity's live fields; an empty track changes
// nothing. Visibility follows the motion key that starts the segment and never blends. The shape
// track writes the vertices' positions and normals from the forms, copying a form shown exactly
// only when the vertices do not hold it already (CurrentForm); a key without a form leaves them
// as they are.
void XELK_SetEntityFrame(Entity* entity, uint32_t frame);
void XELK_SetMorphFrame(Entity* entity, uint32_t frame);
void XELK_SetIntensityFrame(Entity* entity, uint32_t frame);
void XELK_SetFieldOfViewFrame(Entity* entity, uint32_t frame);
void XELK_SetGlowFrame(Entity* entity, uint32_t frame);
// Every entity of the list, by kind, then the camera.
void XELK_SetSceneFrame(Scene* scene, uint32_t frame);

// The earliest first (latest last) motion key of the scene's entities and camera; on equal
// frames the one found first, in list order with the camera last. Null when there is none.
Keyframe* XELK_GetFirstSceneKeyframe(Scene* scene);
Keyframe* XELK_GetLastSceneKeyframe(Scene* scene);

XELK_END_C_DECLS

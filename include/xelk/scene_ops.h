// Making, linking, unlinking and freeing entities and scenes, and the normals of object meshes.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct Entity Entity;
typedef struct ObjectEntity ObjectEntity;
typedef struct Scene Scene;

enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_EntityKind = 0x803D0E00,   // required: without it no entity is made
  XELKT_EntityScene = 0x803D0E01,  // scene that receives the new entity at the head of its list
                                   // (its depth buffers are made anew)
};

// A new light (kind 3) or volume (kind 4); null for any other kind, without the kind tag, or when
// the record or its name cannot be allocated.
Entity* XELK_NewEntityA(const TagItem* tags);
// Appends the other scene's entities, maps, LUTs, light effects and glow buffers to the scene's
// lists, keeping their order. The other scene's record still points at them: it must not be
// freed as a scene. 1 when the scene's depth buffers could be made anew, else 0.
uint32_t XELK_AddEntities(Scene* scene, Scene* other);
// Unlinks and frees an entity of the scene; entities (and the camera) whose parent it was lose
// their parent. An entity not in the scene is left alone.
void XELK_RemoveEntity(Scene* scene, Entity* entity);
// Frees the entity and what it owns, the keys of every track it carries and a morph object's
// forms among them; the maps, light effects and LUTs it points at belong to the scene. The scene
// may be null.
void XELK_FreeEntity(Scene* scene, Entity* entity);
// Frees the camera, the entities and everything else the scene owns (its fog depth table too),
// then the record. The Gouraud shade table and the palette are not the scene's to free.
void XELK_FreeScene(Scene* scene);
// Unit face normals, and vertex normals of length up to 127 pointing against the average normal
// of the faces that use the vertex. A morph object's forms are processed one after another, each
// receiving its normals; the vertices and faces keep the last form's.
void XELK_CalcFacesNormal(ObjectEntity* entity);

XELK_END_C_DECLS

// Stencil shadows built in screen space. Every frame of a scene with shadows on, each
// shadow-casting light turns the silhouette edges of every shadow-casting object into quads
// that run from the edge away from the light's projected point to the view border; the frame's
// faces are drawn into a depth buffer of inverse depths, the quads count into an 8-bit stencil
// in front of it, and the render driver blackens every pixel whose counter is not 0.
// None of these operations is in the module's function table.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct Entity Entity;
typedef struct Face Face;
typedef struct Scene Scene;
typedef struct XView XView;

// A quad of a silhouette edge: four corners of screen x, screen y and depth. Corner 0 is the
// edge's start F, corner 1 its end S, corner 2 S pushed to the view border, corner 3 F pushed
// there.
typedef struct ShadowQuad ShadowQuad;
struct ShadowQuad {
  float Corner[4][3];
};

// One object's part of a light's shadow volume.
typedef struct ShadowVolume ShadowVolume;
struct ShadowVolume {
  ShadowVolume* Next;
  uint32_t QuadCount;
  ShadowQuad* Quads;  // owned
};

// LightFlags bit of a light that casts shadows (its on bit is not consulted).
enum XELK_ENUM_TYPE(uint32_t) {
  LFCastShadows = 4,
};

// Builds an object's shared edges and every face's FaceEdges and EdgeReversed; nothing for an
// object without faces, and nothing (no shadow from it) when the memory cannot be had.
void XELK_CreateObjectEdges(Entity* object);

// Adds the light's ShadowVolume records, one per shadow-casting object with silhouette edges,
// the last object first. A light the light transform did not project this frame (at or before
// the near distance, at or beyond the far one) adds none.
void XELK_CreateShadowVolume(Scene* scene, Entity* light);
// For every light of the scene: its old records removed, new ones made if it casts shadows.
void XELK_CreateShadowVolumes(Scene* scene);
// Frees the light's records with their quads.
void XELK_RemoveShadowVolume(Entity* light);
void XELK_RemoveShadowVolumes(Scene* scene);

// Makes the view's depth and stencil buffers where missing and runs the depth pass over the
// frame's depth list and the stencil pass over every shadow quad. Without both buffers the frame
// gets no mask (XELK_StencilBuffer stays null).
void XELK_CreateShadowMask(Scene* scene, XView* view);
// Frees the view's depth and stencil buffers.
void XELK_RemoveShadowMask(Scene* scene, XView* view);

// The rasterizers of the two passes: the nearest inverse depth per pixel, and the face's
// StencilStep added where the face lies in front of it.
void XELK_Shadow1Face(Face* face);
void XELK_Shadow2Face(Face* face);

XELK_END_C_DECLS

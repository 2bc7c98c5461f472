// Per-entity transforms of a frame: vertices, normals, face normals and lights into camera
// space and onto the screen. They read the frame's render state and the entity's Matrix and
// NormalMatrix of the frame.
#pragma once

struct Entity;

// Camera position, screen position and clip code of every vertex; clears the vertices' two
// light-effect bits.
void XELK_TransformObjectV(Entity* entity);
// As XELK_TransformObjectV, then the camera normals, the seed of the lighting word of
// Gouraud-shaded objects and the environment-map coordinates.
void XELK_TransformObjectVN(Entity* entity);
// Camera-space face normals and plane distances (for shadow casting).
void XELK_TransformFaceNormals(Entity* entity);

// The matrices of a frame: every entity's entity-to-camera transform and the camera's view.
#pragma once

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct Scene Scene;
typedef struct Entity Entity;

// Clears every entity's EFMatrixDone flag, computes the world matrices of the scene's entity
// list, stores the camera's world-to-camera matrix in its Matrix, turns every entity's Matrix
// into its entity-to-camera transform and derives its NormalMatrix.
void XELK_CalcTransMatrices(Scene* scene, Entity* camera);

XELK_END_C_DECLS

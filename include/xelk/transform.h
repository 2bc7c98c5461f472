// The matrices of a frame: every entity's entity-to-camera transform and the camera's view.
#pragma once

struct Scene;
struct Entity;

// Clears every entity's EFMatrixDone flag, computes the world matrices of the scene's entity
// list, stores the camera's world-to-camera matrix in its Matrix, turns every entity's Matrix
// into its entity-to-camera transform and derives its NormalMatrix.
void XELK_CalcTransMatrices(Scene* scene, Entity* camera);

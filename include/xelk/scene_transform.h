// The per-frame scene transform: render state, matrices, vertices and lights into camera space
// and onto the screen, culling, and the depth list sorted far to near.
#pragma once

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct Scene Scene;
typedef struct Entity Entity;
typedef struct XView XView;

// Publishes the frame's render state from the scene, the camera and the view, computes the
// frame's matrices, transforms every visible object and light, and fills the scene's DeepBuffer
// with the faces that are not wholly beyond one side of the view and not turned away, and the
// lights within it; then sorts it far to near. The buffer takes at most DeepCapacity entries.
void XELK_TransformScene(Scene* scene, Entity* camera, XView* view);

XELK_END_C_DECLS

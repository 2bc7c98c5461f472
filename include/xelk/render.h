// Drawing a frame that XELK_TransformScene has just transformed.
#pragma once

#include "xelk/c_declarations.h"
#include "xelk/mesh.h"

XELK_BEGIN_C_DECLS

typedef struct Scene Scene;
typedef struct Entity Entity;
typedef struct XView XView;

// Draws one transformed face: copies its texture coordinates into its corners when the surface
// uses them, splits it at the fog's own near distance when that differs, and clips it when its
// corners leave the view. Draws nothing (and returns nothing) while the buffer the transform
// published holds pixels of another colour model than the current one.
void XELK_RenderFace(Face* face);

// Draws the frame that XELK_TransformScene(scene, camera, view) has just transformed: the
// frame's light data, every face of the depth list far to near, then, in blend mode, the new
// frame blended into the displayed one. The camera is not read. A view whose PixelSize is not
// the current colour model's, or a frame published for another model, is refused: the call
// returns at once (it has no result) and leaves the view and the render state as they were.
void XELK_RenderScene(Scene* scene, Entity* camera, XView* view);

XELK_END_C_DECLS

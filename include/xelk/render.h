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

enum XELK_ENUM_TYPE(uint32_t) { XELK_MaxRenderThreads = 64 };

// Sets how many threads XELK_RenderScene draws the faces of a frame with: the calling task and
// threads - 1 workers of the module, each painting a band of rows. 0 and 1 draw on the calling
// task alone (the module starts so); counts above XELK_MaxRenderThreads draw with that many.
// The pictures are the same for every count. Returns the count in effect, fewer than asked when
// the system refuses a thread. Not to be called while a render runs.
uint32_t XELK_SetRenderThreads(uint32_t threads);

XELK_END_C_DECLS

// Drawing a frame that XELK_TransformScene has just transformed.
#pragma once

#include "xelk/mesh.h"

// Draws one transformed face: copies its texture coordinates into its corners when the surface
// uses them, splits it at the fog's own near distance when that differs, and clips it when its
// corners leave the view.
void XELK_RenderFace(Face* face);

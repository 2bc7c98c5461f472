// Clipping of one face against the working near and far distances and the view's edges; the
// polygon left is drawn as a fan through XELK_RenderFace2, so every corner a rasterizer gets lies
// within 0 <= x <= XELK_ChunkyWidth - 1 and 0 <= y <= XELK_ChunkyHeight - 1. Nothing is
// allocated: the polygons and the fan records live on the stack.
#pragma once

#include "xelk/mesh.h"

void XELK_RenderClipFace(Face* face);

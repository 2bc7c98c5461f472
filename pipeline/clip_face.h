// Clipping of one face against the working near and far distances and the view's edges; the
// polygon left is drawn as a fan through XELK_RenderFace2, so every corner a rasterizer gets lies
// within 0 <= x <= XELK_ChunkyWidth - 1 and 0 <= y <= XELK_ChunkyHeight - 1. Nothing is
// allocated: the polygons and the fan records live on the stack.
#pragma once

#include "xelk/mesh.h"

void XELK_RenderClipFace(Face* face);

// The near and far distances a face is clipped to, each with its perspective parameter.
struct DepthRange {
  float nearDistance, nearPerspective;
  float farDistance, farPerspective;
};

// A copy of what the clipper and the rasterizers read of a corner: the camera position, the
// screen, environment and texture coordinates, the light and the clip code; nothing else, so
// that other threads may meanwhile write the corner's flags and saved pixel (the after-passes'
// collection, the marks a band draws). In the shadow passes, which draw depths alone, the light
// is left out too: the vertices may be being lit meanwhile.
Vertex setUpFieldsOf(const Vertex& v);

// The working distances of the render state.
DepthRange workingDepthRange();

// XELK_RenderClipFace for the face's owner, volume offset and stencil step over the given
// corners (copies of its vertices, say) clipped to `depths`: it reads neither the vertices nor
// the working distances.
void clipFaceWithin(const Face& face, const Vertex* const corners[3], const DepthRange& depths);

// How the stencil pass draws a shadow quad: as the faces (c0, c1, c2) and (c0, c2, c3) of four
// temporary vertices, each face counting by its winding on the screen.
#pragma once

#include <array>
#include <cstdint>

#include "xelk/mesh.h"
#include "xelk/shadow.h"

// The quad's corners as vertices: screen position, the corner's depth as CamPos z, and the clip
// code of the view's border they lie beyond (a corner on the last column or row is inside).
std::array<Vertex, 4> quadVertices(const ShadowQuad& quad);

// The stencil step of a face with corners p0, p1, p2: 1 (+1) for one winding, 255 (-1) for the
// other.
uint8_t stencilStepOf(const Vertex& p0, const Vertex& p1, const Vertex& p2);

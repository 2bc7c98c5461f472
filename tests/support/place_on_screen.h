// Test and benchmark support: a vertex placed from a camera-space point as the vertex transform
// would place it, for feeding face set-up without a scene.
#pragma once

#include "xelk/mesh.h"

// Sets the camera position, projects it through the render state's camera distance onto the
// view's centre, and gives the clip code against the working near and far distances and the
// view's edges.
void placeOnScreen(Vertex& v, float x, float y, float z);

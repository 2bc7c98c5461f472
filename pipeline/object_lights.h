// The lights of a frame on its objects: light spots in shine maps and Gouraud vertex lights.
#pragma once

#include "xelk/scene.h"

// What XELK_CreateEnvLightMaps and then XELK_CalcGouraudLights do, with the objects spread over
// the render threads: each object's shine map and vertices are its own, so every object comes
// out as on one thread.
void lightObjects(Scene& scene);

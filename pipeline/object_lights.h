// The lights of a frame on its objects: light spots in shine maps and Gouraud vertex lights.
#pragma once

#include "xelk/scene.h"

// What XELK_CreateEnvLightMaps and then XELK_CalcGouraudLights do, spread over the render
// threads when there is enough of it (an object's shine map, or a run of its vertices, a job):
// each object's shine map and vertices are its own and each vertex is lit alone, so every object
// comes out as on one thread.
void lightObjects(Scene& scene);

// As lightObjects, but lights that one thread lights sooner than several are lit beside the
// next banded run instead (see besideNextRun): its pass must not read the vertices' light.
void lightObjectsBesideNextRun(Scene& scene);

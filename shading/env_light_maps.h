// The light spots painted into an object's own shine map, one object at a time.
#pragma once

#include "xelk/entity.h"
#include "xelk/scene.h"

// A visible object with dynamic light spots, its own shine map and a 256 x 256 brush.
bool paintsSpots(const Entity& entity);
// Clears the object's shine map and paints the spot of every shining light of the scene into
// it; writes nothing but that map.
void paintSpots(const Scene& scene, ObjectEntity& object);

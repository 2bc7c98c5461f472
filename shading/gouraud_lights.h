// The shining lights added to a Gouraud-shaded object's vertex lights, one object at a time.
#pragma once

#include <stdint.h>

#include "xelk/entity.h"
#include "xelk/scene.h"

// A visible object or morph with a Gouraud-shaded surface.
bool isLitObject(const Entity& entity);
// Adds every shining light of the scene to the vertex lights of the object's vertices from
// `first` up to `end`, light by light in the scene's order; writes nothing but those vertices,
// each of which is lit alone.
void lightVertices(const Scene& scene, ObjectEntity& object, uint32_t first, uint32_t end);

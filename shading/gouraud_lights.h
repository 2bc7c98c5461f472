// The shining lights added to a Gouraud-shaded object's vertex lights, one object at a time.
#pragma once

#include "xelk/entity.h"
#include "xelk/scene.h"

// A visible object or morph with a Gouraud-shaded surface.
bool isLitObject(const Entity& entity);
// Adds every shining light of the scene to the object's vertex lights, light by light in the
// scene's order; writes nothing but those vertices.
void lightVertices(const Scene& scene, ObjectEntity& object);

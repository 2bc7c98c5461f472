// A glow distance buffer following its one user's glow colour and intensity.
#pragma once

#include <cstdint>

struct ObjectEntity;
struct Scene;

// Gives the object's buffer, which it alone uses, the object's Color and Glow[1] as its key. In
// CLUT8 a new colour gets a tint table of its own, the old one released; when that table cannot
// be made the object's buffer is freed instead and 0 returned, else 1.
uint32_t rekeyGlowDistBuffer(Scene* scene, ObjectEntity* object);

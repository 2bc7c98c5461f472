// The module-wide mapping that XELK_MapObjectA sets and XELK_MapFace reads: one set for the
// whole engine, so two mappings must not run at once.
#pragma once

#include <cstdint>

extern uint32_t MType;                      // 0 planar, 1 cylindrical, 2 spherical
extern uint32_t MAxis;                      // 0 X, 1 Y, 2 Z
extern float MSizeX, MSizeY, MSizeZ;        // object units per texel along each axis
extern float MCenterX, MCenterY, MCenterZ;  // centre of the projection, object space
extern float MWrapWidth;                    // map widths once around the axis (cylinder, sphere)
extern float MWrapHeight;                   // map heights pole to pole (sphere)

// The arc cosine of x rounded to single precision, clamped: x <= -1 gives pi, x >= 1 gives 0.
float safe_acos(double x);

// Per-frame lighting of a transformed scene: Gouraud light terms at the vertices and the
// dynamic light spots of environment-mapped objects.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct Scene Scene;

// Adds the Lambert term of every switched-on light of non-zero intensity, attenuated by its
// range, to the lighting word of every vertex of every visible Gouraud-shaded object: an
// intensity kept within 6..254 in the CLUT8 model, a colour with channels kept within 0..255 in
// the RGB15 model. Expects the scene transform of the frame to have run.
void XELK_CalcGouraudLights(Scene* scene);

typedef struct Entity Entity;

// Dynamic light spots: repaints the private 256 × 256 shine map of every visible object with
// DLS on, one spot per switched-on light in front of it, with the object's environment map as
// the brush. An environment map narrower than 256 texels or shorter than 256 rows cannot serve
// as the brush; its object's shine map is left as it was.
void XELK_CreateEnvLightMaps(Scene* scene);
// Gives an object with an environment map a fresh private shine buffer (freeing the previous
// private one) and sets its DLS bit. 1, or 0 when the buffer cannot be allocated.
uint32_t XELK_EnableObjectDLS(Entity* entity);
// Frees an object's private shine buffer, points its environment texels back at its
// environment map's pixels and clears its DLS bit. Always 1.
uint32_t XELK_DisableObjectDLS(Entity* entity);

typedef struct Palette Palette;

// The scene's Gouraud shade table (pen × 256 + intensity gives the pen scaled by
// intensity / 255), made from the palette outside the scene's LUT list. 1 when the scene has one
// afterwards (an existing one is kept), 0 when it cannot be made.
uint32_t XELK_AllocGouraudShadeLUT(Scene* scene, Palette* palette);
// Releases the scene's Gouraud shade table, if any, and clears the field.
void XELK_FreeGouraudShadeLUT(Scene* scene);

XELK_END_C_DECLS

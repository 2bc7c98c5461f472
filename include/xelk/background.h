// Picture backgrounds, drawn by XELK_ClearXView for the scene's background types 1 to 4 (bits 8
// to 11 of its Flags): the environment background, a picture wrapped round the viewer that turns
// with the camera's heading, pitch and bank, and the floor and sky planes, seen in perspective
// at the distance BackValue above and below the camera. Both write every pixel of the view's
// drawing buffer (Buffer2 in blend mode, else Chunky), CLUT8 pens or RGB15 texels.
//
// A background the scene cannot give is not drawn and the renderer returns false; the view is
// then cleared to the colour background. That is the case without a camera, without the map the
// type needs, with a map made in the other colour model, an environment map whose sides are not
// powers of two, or a floor or sky map that is not 256 × 256.
#pragma once

#include <stdbool.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct Scene Scene;
typedef struct XView XView;

// Type 1: BackMap repeated BackValue times in one turn, zoomed by the field of view. Reads the camera's Rotation and XELK_FieldOfView.
bool XELK_RenderEnvBackground(Scene* scene, XView* view);
// Types 2 (floor), 3 (sky), 4 (floor and sky): FloorMap and SkyMap one texel per world unit,
// exact at the ends of spans of 2^BackDetail pixels (at most 2^16) and linear between. The side
// a type leaves out shows BackPen in CLUT8, the colour background's pixel in RGB15. Reads the
// rotation part of the camera's Matrix and XELK_FieldOfView.
bool XELK_RenderFloorSkyBackground(Scene* scene, XView* view);

XELK_END_C_DECLS

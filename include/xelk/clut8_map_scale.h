// The scaled picture blit of 8-bit views, with which the render driver draws light-effect images.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct LUT LUT;
typedef struct Map Map;
typedef struct XView XView;

// Draws `map` scaled to the width × height rectangle at (x, y) into the view's frame buffer
// (Buffer2 in blend mode, else Chunky), clipped to the view: each pixel becomes
// lut->Table[texel × 256 + the pen already there]. An empty rectangle draws nothing.
void XELK_MapScaleRect(XView* view, int32_t x, int32_t y, Map* map, int32_t width, int32_t height,
                       LUT* lut);

XELK_END_C_DECLS

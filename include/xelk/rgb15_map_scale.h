// The scaled additive picture blit of 15-bit views, with which the render driver draws
// light-effect images.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct Map Map;
typedef struct XView XView;

// Adds `map` scaled to the width × height rectangle at (x, y) to the view's frame buffer
// (Buffer2 in blend mode, else Chunky), clipped to the view. Each texel is scaled by `level`
// (unsigned 16.16, 0x10000 = 1.0, taken in steps of 1/1024) channel by channel and added to the
// pixel there, each channel saturating at 31. `mode` is not read. An empty rectangle draws
// nothing.
void XELK_MapScaleRect15(XView* view, int32_t x, int32_t y, Map* map, int32_t width,
                         int32_t height, uint32_t mode, uint32_t level);

XELK_END_C_DECLS

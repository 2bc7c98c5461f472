// The scaled picture blit of 8-bit views, with which the render driver draws light-effect images.
#pragma once

#include <cstdint>

struct LUT;
struct Map;
struct XView;

// Draws `map` scaled to the width × height rectangle at (x, y) into the view's frame buffer
// (Buffer2 in blend mode, else Chunky), clipped to the view: each pixel becomes
// lut->Table[texel × 256 + the pen already there]. An empty rectangle draws nothing.
void XELK_MapScaleRect(XView* view, int32_t x, int32_t y, Map* map, int32_t width, int32_t height,
                       LUT* lut);

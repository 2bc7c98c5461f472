// The module-wide state of the frame being drawn.
#pragma once

#include <cstdint>

extern uint32_t XELK_RenderColorModel;
extern uint32_t XELK_PixelSize;

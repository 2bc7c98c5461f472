#include "scene/render_state.h"

uint32_t XELK_RenderColorModel = 0;
uint32_t XELK_PixelSize = 0;  // 0 until a colour model is first set

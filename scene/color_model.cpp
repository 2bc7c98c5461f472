// Selecting the colour model; an unknown model is stored but keeps the pixel size.
#include "xelk/color_model.h"

#include "scene/render_state.h"

void XELK_SetRenderColorModel(uint32_t model) {
  XELK_RenderColorModel = model;
  if (model == XELK_CLUT8) XELK_PixelSize = 1;
  if (model == XELK_RGB15) XELK_PixelSize = 2;
}

uint32_t XELK_GetRenderColorModel() { return XELK_RenderColorModel; }

uint32_t XELK_GetPixelSize() { return XELK_PixelSize; }

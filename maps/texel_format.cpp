/*
 * Checks the render state's colour model against its pixel size; a mismatched pair gives 0.
 */
#include "maps/texel_format.h"

#include "scene/render_state.h"
#include "xelk/color_model.h"

uint32_t currentTexelSize() {
  if (XELK_RenderColorModel == XELK_CLUT8 && XELK_PixelSize == 1) return 1;
  if (XELK_RenderColorModel == XELK_RGB15 && XELK_PixelSize == 2) return 2;
  return 0;
}

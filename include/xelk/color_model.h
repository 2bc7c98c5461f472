// The colour model that frames, views and maps are made in.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

enum XELK_ENUM_TYPE(uint32_t) {
  XELK_CLUT8 = 0,  // one byte per pixel: a palette pen
  XELK_RGB15 = 1,  // two bytes per pixel: 0RRRRRGGGGGBBBBB
};

void XELK_SetRenderColorModel(uint32_t model);
uint32_t XELK_GetRenderColorModel(void);
uint32_t XELK_GetPixelSize(void);

XELK_END_C_DECLS

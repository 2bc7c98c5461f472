// The ILBM reader behind XELK_LoadMapIFF, telling why it refuses a picture.
#pragma once

#include <cstdint>

#include "xelk/map.h"

// As XELK_LoadMapIFF, in texels of `texelSize` bytes; on failure null, with `reason` set.
void* readIlbmPicture(const char* name, const void* memory, uint32_t* width, uint32_t* height,
                      Palette* palette, uint32_t texelSize, MapReason& reason);

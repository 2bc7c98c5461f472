// Light-effect files: the scene file's container holding only light-effect chunks, so that
// effects can be kept on their own and attached to scenes.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/scene_file.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct LightEffect LightEffect;

enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_LELoadFileName = 0x803D0300,  // const char*: file to read
  XELKT_LELoadBuffer = 0x803D0301,    // memory image, when no file name is given
  XELKT_LELoadError = 0x803D0302,     // int32_t*: receives 0 or -1
  XELKT_LELoadMapHook = 0x803D0303,   // MapHookFunction, as for scenes
  XELKT_LELoadPalette = 0x803D0304,   // Palette*: for the elements' colour tables
  XELKT_LELoadScene = 0x803D0305,     // Scene*: shares its maps, gets the effects appended

  XELKT_LESaveFileName = 0x803D0400,  // const char*: file to write
  XELKT_LESaveBuffer = 0x803D0401,    // memory large enough, when no file name is given
  XELKT_LESaveError = 0x803D0402,     // int32_t*: receives 0 or -1
};

// The effects of the file, the last in the file first; null on failure or without "LTEF". With
// a scene they are appended to its list and are the scene's; otherwise the caller frees them with
// XELK_FreeLightEffectA and XELKT_LEffectFreeAll.
LightEffect* XELK_LoadLightEffectA(const TagItem* tags);
// Writes the one effect (not those linked after it); the bytes written, or 0.
uint32_t XELK_SaveLightEffectA(LightEffect* effect, const TagItem* tags);

XELK_END_C_DECLS

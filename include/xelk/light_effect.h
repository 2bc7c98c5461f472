// Light effects: lens-flare style lists of pictures drawn along the line from the screen centre
// through a light's screen position, each scaled with distance and blended in.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/lut.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct Map Map;

typedef struct LEffectElement LEffectElement;
struct LEffectElement {
  LEffectElement* Next;
  char* Name;       // owned copy, or null
  struct Map* Map;  // not owned: the scene's map list holds it
  int32_t AxisPos;  // 16.16: 0 the screen centre, 1.0 the light; negative beyond the centre
  int32_t Size;     // 16.16 scale relative to the picture's size at the camera distance
  int32_t Level;    // 16.16 blend amount
  struct LUT* LUT;  // CLUT8 blend table; not owned: the scene's LUT list holds it
  uint32_t Mode;    // bits 0..1: LEffectAdd, LEffectSub, LEffectMix
};

typedef struct LightEffect LightEffect;
struct LightEffect {
  LightEffect* Next;
  char* Name;                // owned copy, or null
  LEffectElement* Elements;  // owned
  uint32_t UserValue;        // kept and saved, not interpreted
};

// Element blend modes (Mode bits 0..1).
enum XELK_ENUM_TYPE(uint32_t) {
  LEffectAdd = 0,
  LEffectSub = 1,
  LEffectMix = 2,
  LEffectModeMask = 3,
};

// The type of an element's CLUT8 blend table, built with the element's Level: add, subtract or
// mix by the blend mode; 0 for mode 3, which has no table (such an element draws nothing).
static inline uint32_t lightEffectLutType(uint32_t mode) {
  static const uint32_t kTypes[] = {LUTAdd, LUTSub, LUTMix, 0};
  return kTypes[mode & LEffectModeMask];
}

// LightFlags bit of a light whose Intensity also scales its light-effect pictures.
enum XELK_ENUM_TYPE(uint32_t) {
  LFScaledEffect = 0x2,
};

enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_LEffectName = 0x803D0700,
  XELKT_LEffectScene = 0x803D0701,
  XELKT_LEffectFreeAll = 0x803D0710,
  XELKT_LEElementName = 0x803D0720,
  XELKT_LEElementMap = 0x803D0721,
  XELKT_LEElementAxisPos = 0x803D0722,
  XELKT_LEElementSize = 0x803D0723,
  XELKT_LEElementLevel = 0x803D0724,
  XELKT_LEElementMode = 0x803D0725,
  XELKT_LEElementEffect = 0x803D0726,
  XELKT_LEElementFreeAll = 0x803D0730,
};

// Null when the record or the name copy cannot be made; with XELKT_LEffectScene the effect is
// appended to that scene's list.
LightEffect* XELK_AllocLightEffectA(const TagItem* tags);
// Frees the effect's elements, its name and the record, and with XELKT_LEffectFreeAll every
// effect after it. Nothing is unlinked from a scene.
void XELK_FreeLightEffectA(LightEffect* effect, const TagItem* tags);
// Null when the record or the name copy cannot be made; with XELKT_LEElementEffect the element
// is appended to that effect's list. No table is made here.
LEffectElement* XELK_AllocLEffectElementA(const TagItem* tags);
// Frees the element's name and the record, and with XELKT_LEElementFreeAll every element after
// it. Neither map nor table is freed, nothing is unlinked.
void XELK_FreeLEffectElementA(LEffectElement* element, const TagItem* tags);
// Orders the elements by AxisPos, largest first; equal positions keep their order.
void XELK_SortLEffectElements(LightEffect* effect);

XELK_END_C_DECLS

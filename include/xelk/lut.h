// Lookup tables of the 8-bit colour model: 256 × 256 tables of pens, entry (h, l) at h × 256 + l,
// each entry the best pen of a palette for a colour computed from h and l. Shared, counted
// records cached in a scene, and single-purpose tables of entities, views and the module.
//
// The builders read 256 pens of the palette; a palette of fewer colours is read as if its
// missing pens were black.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct ObjectEntity ObjectEntity;
typedef struct Palette Palette;

typedef struct LUT LUT;
struct LUT {
  LUT* Next;         // in the owning scene's list
  int32_t UseCount;  // holders
  uint32_t Type;
  int32_t Level;       // 16.16
  int32_t LevelEnd;    // 16.16, LUTTint only
  uint32_t TintColor;  // 0x00RRGGBB, LUTTint only
  uint8_t* Table;      // 65,536 pens, or null for types that build none
};

// LUT Types; other values make a record without a table.
enum XELK_ENUM_TYPE(uint32_t) {
  LUTAdd = 2,    // h source, l destination: destination + Level × source
  LUTSub = 4,    // h source, l destination: destination − Level × source
  LUTMix = 6,    // h source, l destination: destination blended towards source by Level
  LUTTint = 7,   // h pen, l level: towards TintColor by Level (l = 0) to LevelEnd (l = 255)
  LUTBlank = 8,  // zero-filled, for the caller to fill
  LUTShade = 9,  // h pen, l intensity: pen × l / 255
};

enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_LUTType = 0x803D0C00,
  XELKT_LUTLevel = 0x803D0C01,
  XELKT_LUTLevelEnd = 0x803D0C02,
  XELKT_LUTColor = 0x803D0C03,
  XELKT_LUTScene = 0x803D0C04,      // scene whose list is searched and receives a new record
  XELKT_LUTPalette = 0x803D0C05,    // required
  XELKT_LUTFreeScene = 0x803D0C10,  // scene whose list a freed record leaves
  XELKT_LUTFreeForce = 0x803D0C11,  // free even while in use (boolean)
};

// A cached record of the scene with the same type, levels and colour (one more use), or a new
// one. Null when the palette is not given, an allocation fails, or a type that fills its table
// has a null palette.
LUT* XELK_AllocLUTA(const TagItem* tags);
// One use less; the record and its table go when no use is left, or at once when forced.
void XELK_FreeLUTA(LUT* lut, const TagItem* tags);

// The entity's transparency table, built in its TransTable (an existing one is reused): for a
// flat transparent colour only the first 256 entries (index = background pen), else h = surface
// pen, l = background pen. An entity that is not transparent loses its table and gets null.
// Null, with the entity untouched, when the table cannot be allocated or no palette is given.
uint8_t* XELK_PrecalcTransLUT(ObjectEntity* entity, const Palette* palette);
// New 64 KB tables the caller frees with XELK_free; null on failure or without a palette.
// Mix: 100/256 of the high-index pen and 156/256 of the low-index pen. Add: the two summed.
uint8_t* XELK_PrecalcMixLUT(const Palette* palette);
uint8_t* XELK_PrecalcAddLUT(const Palette* palette);

// The module's shine table, h = shine level, l = pen: 1, or 0 when it cannot be allocated or no
// palette is given. A table already built is refilled in place.
uint32_t XELK_PrecalcShineLUT(const Palette* palette, int32_t offset);
void XELK_FreeShineLUT(void);
// The module's arc-sine table: 256 environment-map coordinates for normal components 127 − k.
// 1, or 0 when it cannot be allocated. A table already built is kept.
uint32_t XELK_PrecalcArcSineTable(void);
void XELK_FreeArcSineTable(void);
// Kept for the function table: nothing to build or free.
uint32_t XELK_PrecalcPerspectiveTable(void);
void XELK_FreePerspectiveTable(void);

XELK_END_C_DECLS

// Depth fog: the scene's fog attributes and, for CLUT8, the two tables the fog rasterizers
// combine per pixel (fog level per depth, and fogged pen per pen and level).
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct Scene Scene;

// Fog modes, in bits 12 and 13 of the scene flags.
enum XELK_ENUM_TYPE(uint32_t) {
  FogOff = 0,
  FogLinear = 1,  // modes 2 and 3 turn fog on without a ramp between the distances
  FogModeShift = 12,
};

// The two fog flags of the scene flags. With fog on, A makes the fog's start distance the near
// distance of the fog split, and B makes the fog's end distance the far clipping distance.
enum XELK_ENUM_TYPE(uint32_t) {
  SceneFogFlagA = 0x10000,
  SceneFogFlagB = 0x20000,
};

// Entries of the depth table: one fog level 0..255 per integer depth.
enum XELK_ENUM_TYPE(uint32_t) { kFogDepths = 32768 };

// XELK_SetFogAttrsA takes the values; XELK_GetFogAttrsA takes, for the same tag, the address
// that receives the value.
enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_FogColor = 0x803D0600,        // 0x00RRGGBB
  XELKT_FogMinDistance = 0x803D0601,  // signed: depth up to which the level is 0
  XELKT_FogMaxDistance = 0x803D0602,  // signed: depth from which the level is 255
  XELKT_FogMinLevel = 0x803D0603,     // 16.16 fraction of fog colour at level 0
  XELKT_FogMaxLevel = 0x803D0604,     // 16.16 fraction of fog colour at level 255
  XELKT_FogMode = 0x803D0605,         // 0..3; higher values keep their two low bits
  XELKT_FogPalette = 0x803D0606,      // set only: the palette of the tint table
  XELKT_FogFlagA = 0x803D0607,        // set: the whole word; get: a 16-bit 0 or 1
  XELKT_FogFlagB = 0x803D0608,
};

// Stores the attributes given and rebuilds the tables they affect; mode 0 frees both tables.
// Returns the number of fog tags present, or 0 for a null scene or when a table cannot be made
// (the attributes stay stored; a tint table that could not be fitted, for want of a palette
// and of an equal table in the scene's list, is left null).
uint32_t XELK_SetFogAttrsA(Scene* scene, const TagItem* tags);
// Writes each asked attribute; returns the number of fog tags present other than the palette,
// 0 for a null scene.
uint32_t XELK_GetFogAttrsA(Scene* scene, const TagItem* tags);

XELK_END_C_DECLS

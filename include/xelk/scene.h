// The root record of a scene and its per-frame depth-sort entries.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/entity.h"

XELK_BEGIN_C_DECLS

typedef struct LUT LUT;
typedef struct Palette Palette;

typedef struct DeepEntry DeepEntry;
struct DeepEntry {
  uint32_t Type;  // 1 object face, 2 light, 5 volume face; more in the post buffer
  float Depth;    // camera space; larger is farther
  void* Item;     // the Face or the light Entity
};

// Scene Flags.
enum XELK_ENUM_TYPE(uint32_t) {
  SceneBackgroundMask = 0x00000F00,
  SceneFogModeMask = 0x00003000,
  SceneFogFlagsMask = 0x00030000,
  SceneShadows = 0x01000000,
};

typedef struct Scene Scene;
struct Scene {
  CameraEntity* Camera;
  uint32_t EntityCount;
  Entity* Entities;
  Map* Maps;
  LUT* LUTs;
  float NearPlane;
  float FarPlane;
  uint32_t FogColor;
  int32_t FogMinDistance;
  int32_t FogMinLevel;  // 16.16
  int32_t FogMaxDistance;
  int32_t FogMaxLevel;  // 16.16
  uint8_t* FogIndexTable;
  LUT* FogLUT;
  uint32_t BackColor;
  uint32_t BackPen;
  Map* BackMap;
  uint32_t BackValue;
  uint32_t BackDetail;
  Map* FloorMap;
  Map* SkyMap;
  float AmbientBrightness;
  uint32_t AmbientColor;
  float AmbientScale;
  LightEffect* LightEffects;
  GlowDistBuffer* GlowBuffers;
  uint32_t DeepCapacity;
  DeepEntry* DeepBuffer;
  uint32_t DeepCount;
  uint32_t PostCapacity;
  DeepEntry* PostBuffer;
  struct Palette* Palette;
  LUT* GouraudShadeLUT;
  uint32_t Flags;
};

XELK_END_C_DECLS

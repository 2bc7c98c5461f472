// Entities: a common header, then the fields of their kind. Every kind's record begins with the
// header, so an Entity* may be turned into the kind's record once Kind has been checked.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/keyframe.h"
#include "xelk/mesh.h"

XELK_BEGIN_C_DECLS

typedef struct Map Map;
typedef struct LightEffect LightEffect;
typedef struct GlowDistBuffer GlowDistBuffer;
typedef struct ShadowVolume ShadowVolume;

enum XELK_ENUM_TYPE(uint32_t) {
  XELK_KindObject = 1,
  XELK_KindMorph = 2,
  XELK_KindLight = 3,
  XELK_KindVolume = 4,
  XELK_KindCamera = 666,
};

// Entity Flags.
enum XELK_ENUM_TYPE(uint32_t) {
  EFVisible = 0x01000000,
  EFMatrixDone = 0x00010000,
};

// Object SurfaceFlags.
enum XELK_ENUM_TYPE(uint32_t) {
  SFTrn = 0x1,
  SFTxt = 0x2,
  SFEnv = 0x4,
  SFBmp = 0x8,
  SFPrs = 0x10,
  SFGur = 0x20,
  SFGlow = 0x80,
  SFTwoSided = 0x100,
  SFBehind = 0x10000,
  SFLightEffect = 0x20000,
  SFDLS = 0x40000,
  SFCastShadows = 0x80000,
  SFBaseLight = 0x800000,
  SFGlowMaskScaled = 0x02000000,
  SFVolume = 0x80000000,
};

typedef struct Entity Entity;

// The common header's fields.
#define XELK_ENTITY_FIELDS \
  Entity* Next; \
  uint32_t Kind; \
  char* Name; \
  float Pivot[3]; \
  float Position[3]; \
  float Rotation[3]; /* heading, pitch, bank in degrees */ \
  float Scale[3]; \
  KeyframeTrack EntityKeys; \
  Entity* Parent; \
  float Matrix[4][4]; \
  float NormalMatrix[4][4]; \
  uint32_t Flags;

struct Entity {
  XELK_ENTITY_FIELDS
};

// A kind's record: in C++ derived from its base record; in C it begins with the base's fields
// laid out as C++ lays the base out: the header, a plain record, as an unnamed member of its
// own, and after it the object fields, whose record C++ does not keep whole (a volume's first
// field takes the object record's tail padding).
#ifdef __cplusplus
#define XELK_KIND_OF(base, baseFields) : base {
#else
#define XELK_KIND_OF(base, baseFields) { baseFields
#endif

// Kinds 1, 2 and 4: the fields an object adds to the header (morph objects and volumes add
// theirs after them).
#define XELK_OBJECT_FIELDS \
  uint32_t VertexCount; \
  Vertex* Vertices; \
  uint32_t FaceCount; \
  Face* Faces; \
  uint32_t EdgeCount; \
  Edge* Edges; \
  uint32_t Color; /* 0xTTRRGGBB */ \
  uint32_t ColorPen; \
  Map* TrnMap; \
  Map* TxtMap; \
  Map* EnvMap; \
  Map* BmpMap; \
  uint32_t TrnFilter; \
  uint32_t TxtFilter; \
  uint32_t EnvFilter; \
  uint32_t BmpFilter; \
  uint8_t* EnvTexels; \
  uint8_t* TransTable; \
  struct LightEffect* LightEffect; \
  int32_t LightEffectAngle; /* 16.16 degrees */ \
  uint32_t PrsShift; \
  float Glow[2]; \
  KeyframeTrack GlowKeys; \
  uint8_t* GlowMask; \
  uint32_t GlowMaskSize; \
  GlowDistBuffer* GlowBuffer; \
  float Rdst[4]; \
  uint32_t SurfaceFlags;

typedef struct ObjectEntity ObjectEntity;
struct ObjectEntity XELK_KIND_OF(Entity, struct { XELK_ENTITY_FIELDS };)
  XELK_OBJECT_FIELDS
};

// Kind 2.
typedef struct MorphEntity MorphEntity;
struct MorphEntity XELK_KIND_OF(ObjectEntity, struct { XELK_ENTITY_FIELDS }; XELK_OBJECT_FIELDS)
  MorphForm* CurrentForm;
  uint32_t FormCount;
  MorphForm* Forms;
  KeyframeTrack MorphKeys;
};

// Kind 4: the object fields own nothing; each frame they point at one of the three stacks.
typedef struct VolumeEntity VolumeEntity;
struct VolumeEntity XELK_KIND_OF(ObjectEntity, struct { XELK_ENTITY_FIELDS }; XELK_OBJECT_FIELDS)
  float VolumeSize[3];
  uint32_t VolumeRes[3];
  uint32_t VolumeColor;  // 0xTTRRGGBB
  void* VolumeColorMap;
  uint8_t* VolumeTransMap;
  uint32_t VolumeLog2[3];
  uint32_t VolumeMask[3];
  uint32_t VolumeRowShift;
  uint32_t VolumeColShift;
  uint32_t VolumeRowMask;
  uint32_t VolumeColMask;
  Vertex* SliceVertices[3];
  Face* SliceFaces[3];
  uint32_t VolumeFlags;
};

// Kind 3.
typedef struct LightEntity LightEntity;
struct LightEntity XELK_KIND_OF(Entity, struct { XELK_ENTITY_FIELDS };)
  uint32_t LightColor;
  float ScreenX, ScreenY, CamZ;
  uint32_t SavedPixel;
  struct LightEffect* LightEffect;
  float Intensity;
  float Range;
  KeyframeTrack IntensityKeys;
  uint32_t LightFlags;
  struct ShadowVolume* ShadowVolume;
};

// Kind 666.
typedef struct CameraEntity CameraEntity;
struct CameraEntity XELK_KIND_OF(Entity, struct { XELK_ENTITY_FIELDS };)
  float FieldOfView;  // horizontal, degrees
  KeyframeTrack FOVKeys;
  uint32_t CameraWord;
};

XELK_END_C_DECLS

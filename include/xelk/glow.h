// Glow data: the radial falloff mask, each glowing object's scaled copy of it, and the distance
// buffers that objects of one glow colour and intensity share within a scene.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct Entity Entity;
typedef struct Face Face;
typedef struct LUT LUT;
typedef struct ObjectEntity ObjectEntity;
typedef struct Scene Scene;

typedef struct GlowDistBuffer GlowDistBuffer;
struct GlowDistBuffer {
  GlowDistBuffer* Next;  // in the scene's list, newest first
  uint32_t Color;        // 0xTTRRGGBB of the owning objects; with Intensity the sharing key
  float Intensity;       // the owning objects' Glow[1]
  uint32_t Width;
  uint32_t Height;
  uint8_t* Dist;  // Width × Height distance values, or null for a buffer without pixels
  int32_t MinX, MaxX, MinY, MaxY;  // this frame's dirty rectangle; empty when MinX > MaxX
  struct LUT* TintLUT;             // CLUT8: tint table from any pen towards Color; RGB15: null
  uint32_t UseCount;               // objects whose GlowBuffer points here
  uint32_t Flags;                  // GlowBufferCleared
};

// GlowDistBuffer Flags.
enum XELK_ENUM_TYPE(uint32_t) {
  GlowBufferCleared = 0x1,  // Dist has been cleared in this frame
};

// 256 rows of 256 bytes: 255 − 2 × the distance from (128, 128), at least 0.
extern uint8_t* XELK_GlowDistMask;
enum XELK_ENUM_TYPE(uint32_t) { kGlowMaskSide = 256 };

// Builds the falloff mask (a mask already built is refilled). 1, or 0 when it cannot be
// allocated.
uint32_t XELK_InitGlow(void);
// Frees the mask; nothing when there is none.
void XELK_DeInitGlow(void);
// Fills the object's GlowMask (allocated on first use) with the falloff mask scaled to
// size × size, unless it holds that size already, and marks the object SFGlowMaskScaled.
// 1, or 0 when the mask cannot be allocated, the falloff mask is not built or the size is not
// 1..255.
uint32_t XELK_ScaleGlowDistMask(ObjectEntity* object, uint32_t size);
// Attaches to the object the scene's buffer of its Color and Glow[1], or a new one of the size
// (width, height; an XView's first two fields) at the head of the scene's list; a null size
// makes a buffer without pixels. 1, or 0 when an allocation fails (nothing is left behind).
uint32_t XELK_AllocGlowDistBuffer(Scene* scene, ObjectEntity* object, const uint32_t* size);
// The same for every glowing object and morph object of the entity list, in list order; on the
// first failure every glowing object's buffer is detached again and 0 returned.
uint32_t XELK_AllocGlowDistBuffers(Scene* scene, const uint32_t* size);
// Detaches the object's buffer; the last user frees it (its pixels and its tint table too).
// Without a scene a buffer left unused stays in its list and goes with its scene.
void XELK_FreeGlowDistBuffer(Scene* scene, ObjectEntity* object);
// Detaches the buffers of every glowing object and morph object of the entity list.
void XELK_FreeGlowDistBuffers(Scene* scene);
// Gives every buffer of the scene whose size differs the new size (width, height). 1, or 0
// when new pixels cannot be allocated (that buffer keeps its old ones).
uint32_t XELK_ResizeGlowDistBuffers(Scene* scene, const uint32_t* size);

// The glow faces, which the dispatch calls for faces of glowing objects. In the main pass they
// fill the face with the drawn marker (pen 255, pixel 0xFF00), with the geometry of their
// model's opaque faces; in the glow pass each marker pixel still showing stamps the object's
// scaled mask into its distance buffer, unless all four neighbours are glow pixels (above 253,
// above 0xFDFF), and becomes the stamped marker (254, 0xFE00). A face whose object has no
// usable buffer or mask is not stamped. XELK_CLUT8GlowFace draws only in these two phases;
// XELK_RGB15GlowFace runs _RENDERING in the main pass and _POSTPROCESS1 in every other.
void XELK_CLUT8GlowFace(Face* face);
void XELK_RGB15GlowFace(Face* face);
void XELK_RGB15GlowFace_RENDERING(Face* face);
void XELK_RGB15GlowFace_POSTPROCESS1(Face* face);

XELK_END_C_DECLS

// The face rasterizer contract. A rasterizer draws one projected triangle into the current chunky
// buffer (XELK_Chunky8 or XELK_Chunky16, rows of XELK_ChunkyWidth pixels). It reads the face
// record, the three vertices it points to, the owning entity's surface fields and the render
// state; it never clips: the caller guarantees 0 <= ScreenX < XELK_ChunkyWidth and
// 0 <= ScreenY < XELK_ChunkyHeight at every corner. While XELK_RenderScene draws a frame in
// bands of rows on several threads, each rasterizer call paints the rows of its thread's band
// only, each of them exactly as it paints it when drawing the whole face.
//
// What a rasterizer may rely on in the face record: Vert (corners in any order), Owner (an
// ObjectEntity or one of its kinds), FaceEdges[0] (a volume face's slice offset) and
// StencilStep. A clipped face reaches it as a fan of temporary records that carry only these.
// Of a vertex it reads CamPos[2] (depth, growing away from the eye), ScreenX, ScreenY, EnvRow,
// EnvCol, TexRow, TexCol and Light. Inside a rasterizer every interpolated quantity is signed
// 16.16 fixed point (0x10000 = 1.0), stepped by per-row and per-pixel increments computed once
// per face.
#pragma once

#include <stddef.h>
#include <stdint.h>
#ifdef __cplusplus
#include <array>
#endif

#include "xelk/c_declarations.h"
#include "xelk/mesh.h"

XELK_BEGIN_C_DECLS

typedef void (*XELK_FaceFunc)(Face* face);

// Render type mask: the index of a face's rasterizer. Bits 0-5 are the owner's SurfaceFlags of
// the same values; the Fog bit comes from XELK_RenderTypeMask.
enum XELK_ENUM_TYPE(uint32_t) {
  XELK_RTTrn = 0x01,  // blended with the pixel already in the buffer
  XELK_RTTxt = 0x02,  // textured from TxtMap
  XELK_RTEnv = 0x04,  // environment mapped
  XELK_RTBmp = 0x08,  // bump mapped (perturbs the environment lookup)
  XELK_RTPrs = 0x10,  // perspective-correct texture coordinates
  XELK_RTGur = 0x20,  // Gouraud shaded from the vertices' Light
  XELK_RTFog = 0x40,  // depth fog
  XELK_RTSurfaceBits = 0x3F,
};

enum XELK_ENUM_TYPE(uint32_t) { XELK_RenderTypeCount = 128 };

// Draws one triangle with the rasterizer that the render phase, the colour model and the owner's
// surface call for.
void XELK_RenderFace2(Face* face);

// Draw nothing: the rasterizers of the combinations that have none.
void XELK_CLUT8NULLFace(Face* face);
void XELK_RGB15NULLFace(Face* face);

// The rasterizers of the two colour models by render type mask. They are built at compile time;
// a host or test may put a rasterizer of its own into a cell. C reads each as the array it holds.
#ifdef __cplusplus
extern std::array<XELK_FaceFunc, XELK_RenderTypeCount> XELK_RCLUT8FFuncTable;
extern std::array<XELK_FaceFunc, XELK_RenderTypeCount> XELK_RRGB15FFuncTable;
#else
extern XELK_FaceFunc XELK_RCLUT8FFuncTable[XELK_RenderTypeCount];
extern XELK_FaceFunc XELK_RRGB15FFuncTable[XELK_RenderTypeCount];
#endif

XELK_END_C_DECLS

// The module-wide state of the frame being drawn. The scene transform publishes it at the start
// of each frame from the scene, the camera and the view; set-up, rasterizers and lighting read
// it. One set per module, so one frame is drawn at a time.
#pragma once

#include <cstdint>

struct LUT;

// Colour model and pass control.
extern uint32_t XELK_RenderColorModel;  // 0 CLUT8, 1 RGB15
extern uint32_t XELK_PixelSize;         // bytes per pixel of the model
extern uint32_t XELK_RenderTypeMask;    // render type bits added to every face's own
extern uint32_t XELK_RenderPhase;  // one of the phases below

// The passes of a frame, as XELK_RenderPhase names them.
enum : uint32_t {
  XELK_PhaseShadowDepth = 0,    // shadow mask pass 1: faces write their inverse depth
  XELK_PhaseShadowStencil = 1,  // shadow mask pass 2: shadow volume faces count in the stencil
  XELK_PhaseMain = 2,           // every face of the depth list, far to near
  XELK_PhaseCollected = 3,      // the entries collected during the main pass (glow stamping)
  XELK_PhaseShadowApply = 4,    // the shadow mask and the light-effect pictures
  XELK_PhaseGlowTint = 5,       // the glow tint of the frame
};

// Drawing buffer: the view's Buffer2 in blend mode, else its Chunky.
extern void* XELK_Chunky;
extern uint8_t* XELK_Chunky8;
extern uint16_t* XELK_Chunky16;
extern int32_t XELK_ChunkyWidth;
extern int32_t XELK_ChunkyHeight;
extern int32_t XELK_ChunkyWidth2;   // screen centre x
extern int32_t XELK_ChunkyHeight2;  // screen centre y

// Projection.
extern float XELK_FieldOfView;  // degrees
extern float XELK_CameraDist;   // projection distance in pixels
extern float XELK_EnvCorrection;

// Near and far distances: the numbered sets, and the working set that face set-up may swap.
extern float XELK_NearPlaneDistance1;
extern float XELK_FarPlaneDistance1;
extern float XELK_NearPlaneDistance2;
extern float XELK_NearPerspectiveParam1;
extern float XELK_FarPerspectiveParam1;
extern float XELK_NearPerspectiveParam2;
extern float XELK_NearPlaneDistance;
extern float XELK_FarPlaneDistance;
extern float XELK_NearPerspectiveParam;
extern float XELK_FarPerspectiveParam;

// Fog: the depth and tint tables for CLUT8, the attributes as floats for RGB15.
extern uint8_t* XELK_FogIndexTable;
extern uint8_t* XELK_FogLUTdata;
extern uint32_t XELK_FogColor;  // 0x00RRGGBB
extern float XELK_MinFogDistance;
extern float XELK_MaxFogDistance;
extern float XELK_MinFogLevel;  // 0..255
extern float XELK_MaxFogLevel;  // 0..255

// Ambient light and the Gouraud shade table.
extern float XELK_GlobalAmbientScale;
extern int32_t XELK_GlobalAmbientBright;
extern uint32_t XELK_GlobalAmbientColor;  // 0x00gggggg
extern int32_t XELK_GlobalAmbientR;
extern int32_t XELK_GlobalAmbientG;
extern int32_t XELK_GlobalAmbientB;
extern LUT* XELK_GouraudShadeLUT;

// The shadow mask of a shadow frame: the view's depth and stencil buffers, null otherwise.
extern float* XELK_ZBuffer;
extern uint8_t* XELK_StencilBuffer;

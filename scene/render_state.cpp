// Every variable of the frame state starts at 0 (0.0, null) when the module is loaded.
#include "scene/render_state.h"

// Zero already reads as CLUT8, so until a known model is set only a XELK_PixelSize of 0 tells the
// two states apart.
uint32_t XELK_RenderColorModel = 0;
uint32_t XELK_PixelSize = 0;  // 0 until a colour model is first set
uint32_t XELK_RenderTypeMask = 0;
// Zero is also XELK_PhaseShadowDepth, so the start value looks the same as a frame in its first
// shadow pass.
uint32_t XELK_RenderPhase = 0;

void* XELK_Chunky = nullptr;
uint8_t* XELK_Chunky8 = nullptr;
// Not thread-local, unlike the row limits behind paintedRows(): band threads share this one
// pointer and differ only in the rows they paint.
uint16_t* XELK_Chunky16 = nullptr;
int32_t XELK_ChunkyWidth = 0;
int32_t XELK_ChunkyHeight = 0;
int32_t XELK_ChunkyWidth2 = 0;
int32_t XELK_ChunkyHeight2 = 0;

float XELK_FieldOfView = 0.0f;
float XELK_CameraDist = 0.0f;
float XELK_EnvCorrection = 0.0f;

float XELK_NearPlaneDistance1 = 0.0f;
float XELK_FarPlaneDistance1 = 0.0f;
// Set 2 has near values only; there is no second far distance or far parameter to pair with them.
float XELK_NearPlaneDistance2 = 0.0f;
float XELK_NearPerspectiveParam1 = 0.0f;
float XELK_FarPerspectiveParam1 = 0.0f;
float XELK_NearPerspectiveParam2 = 0.0f;
float XELK_NearPlaneDistance = 0.0f;
float XELK_FarPlaneDistance = 0.0f;
float XELK_NearPerspectiveParam = 0.0f;
float XELK_FarPerspectiveParam = 0.0f;

uint8_t* XELK_FogIndexTable = nullptr;
uint8_t* XELK_FogLUTdata = nullptr;
uint32_t XELK_FogColor = 0;
float XELK_MinFogDistance = 0.0f;
float XELK_MaxFogDistance = 0.0f;
float XELK_MinFogLevel = 0.0f;
float XELK_MaxFogLevel = 0.0f;

float XELK_GlobalAmbientScale = 0.0f;
int32_t XELK_GlobalAmbientBright = 0;
uint32_t XELK_GlobalAmbientColor = 0;
int32_t XELK_GlobalAmbientR = 0;
int32_t XELK_GlobalAmbientG = 0;
int32_t XELK_GlobalAmbientB = 0;
LUT* XELK_GouraudShadeLUT = nullptr;
// Null is a normal state during frames too, not just at load: it marks a frame without a shadow
// mask.
float* XELK_ZBuffer = nullptr;
uint8_t* XELK_StencilBuffer = nullptr;

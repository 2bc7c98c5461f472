// The engine module's function table. Entries are named by their functions; the check below
// keeps them in the fixed order.
#include "call/module_table.h"
#include "pipeline/render_threads.h"
#include "xelk/anim_sequence.h"
#include "xelk/color_model.h"
#include "xelk/deep_buffer.h"
#include "xelk/engine_functions.h"
#include "xelk/entity_tracks.h"
#include "xelk/fog.h"
#include "xelk/glow.h"
#include "xelk/keyframe_ops.h"
#include "xelk/light_effect.h"
#include "xelk/light_effect_file.h"
#include "xelk/lights.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/object_mapping.h"
#include "xelk/palette.h"
#include "xelk/palette_keys.h"
#include "xelk/render.h"
#include "xelk/scene_file.h"
#include "xelk/scene_ops.h"
#include "xelk/scene_transform.h"
#include "xelk/transform.h"
#include "xelk/volume.h"
#include "xelk/xview.h"

namespace {

// An entry's position is the function number a host puts in its call: the server uses that number
// directly as the index into the table built from this list. XELK_SetEntityFrame is 0 and
// XELK_SetPalette is 3, so an entry inserted after the first would make call 3 run
// XELK_SetSceneFrame. A function that is withdrawn needs XELK_NOT_BUILT in its place, which keeps
// the later numbers and has its calls answered with kCallNotProvided and result 0. XELK_BUILT also
// instantiates the function's thunk, so a function with more than eight parameters stops the
// build.
constexpr std::array kEngineEntries = {
    XELK_BUILT(XELK_SetEntityFrame),
    XELK_BUILT(XELK_SetMorphFrame),
    XELK_BUILT(XELK_SetSceneFrame),
    XELK_BUILT(XELK_SetPalette),
    XELK_BUILT(XELK_AnimSequenceA),
    XELK_BUILT(XELK_FreeEntity),
    XELK_BUILT(XELK_RemoveEntity),
    XELK_BUILT(XELK_AddEntities),
    XELK_BUILT(XELK_RemoveMorphForm),
    XELK_BUILT(XELK_SetFogAttrsA),
    XELK_BUILT(XELK_GetFogAttrsA),
    XELK_BUILT(XELK_InitGlow),
    XELK_BUILT(XELK_DeInitGlow),
    XELK_BUILT(XELK_ScaleGlowDistMask),
    XELK_BUILT(XELK_AllocGlowDistBuffer),
    XELK_BUILT(XELK_AllocGlowDistBuffers),
    XELK_BUILT(XELK_FreeGlowDistBuffer),
    XELK_BUILT(XELK_FreeGlowDistBuffers),
    XELK_BUILT(XELK_ResizeGlowDistBuffers),
    XELK_BUILT(XELK_IsXELKA),
    XELK_BUILT(XELK_LoadSceneA),
    XELK_BUILT(XELK_SaveSceneA),
    XELK_BUILT(XELK_LoadLightEffectA),
    XELK_BUILT(XELK_SaveLightEffectA),
    XELK_BUILT(XELK_AllocGouraudShadeLUT),
    XELK_BUILT(XELK_FreeGouraudShadeLUT),
    XELK_BUILT(XELK_EnableObjectDLS),
    XELK_BUILT(XELK_DisableObjectDLS),
    XELK_BUILT(XELK_CreateEnvLightMaps),
    XELK_BUILT(XELK_CalcGouraudLights),
    XELK_BUILT(XELK_AllocLightEffectA),
    XELK_BUILT(XELK_FreeLightEffectA),
    XELK_BUILT(XELK_AllocLEffectElementA),
    XELK_BUILT(XELK_FreeLEffectElementA),
    XELK_BUILT(XELK_SortLEffectElements),
    XELK_BUILT(XELK_LoadMapA),
    XELK_BUILT(XELK_GetMapA),
    XELK_BUILT(XELK_FreeMap),
    XELK_BUILT(XELK_MapObjectA),
    XELK_BUILT(XELK_AllocPaletteA),
    XELK_BUILT(XELK_FreePalette),
    XELK_BUILT(XELK_InitFFBPpower2),
    XELK_BUILT(XELK_FastFitBestPen),
    XELK_BUILT(XELK_PrecalcPerspectiveTable),
    XELK_BUILT(XELK_FreePerspectiveTable),
    XELK_BUILT(XELK_PrecalcArcSineTable),
    XELK_BUILT(XELK_FreeArcSineTable),
    XELK_BUILT(XELK_PrecalcShineLUT),
    XELK_BUILT(XELK_FreeShineLUT),
    XELK_BUILT(XELK_PrecalcTransLUT),
    XELK_BUILT(XELK_PrecalcMixLUT),
    XELK_BUILT(XELK_PrecalcAddLUT),
    XELK_BUILT(XELK_AllocLUTA),
    XELK_BUILT(XELK_FreeLUTA),
    XELK_BUILT(XELK_RenderFace),
    XELK_BUILT(XELK_ClearXView),
    XELK_BUILT(XELK_CalcTransMatrices),
    XELK_BUILT(XELK_TransformScene),
    XELK_BUILT(XELK_RenderScene),
    XELK_BUILT(XELK_FreeScene),
    XELK_BUILT(XELK_AllocDeepBuffer),
    XELK_BUILT(XELK_FreeDeepBuffer),
    XELK_BUILT(XELK_CalcFacesNormal),
    XELK_BUILT(XELK_UpdateBackColorIndex),
    XELK_BUILT(XELK_AllocXViewA),
    XELK_BUILT(XELK_FreeXView),
    XELK_BUILT(XELK_UpdateXViewA),
    XELK_BUILT(XELK_UpdateObjectColorIndex),
    XELK_BUILT(XELK_SetRenderColorModel),
    XELK_BUILT(XELK_GetRenderColorModel),
    XELK_BUILT(XELK_GetPixelSize),
    XELK_BUILT(XELK_LoadObjectA),
    XELK_BUILT(XELK_SaveObjectA),
    XELK_BUILT(XELK_AddAlpha8ToMap),
    XELK_BUILT(XELK_NewEntityA),
    XELK_BUILT(XELK_SetVolumeAttrsA),
    XELK_BUILT(XELK_GetVolumeAttrsA),
    XELK_BUILT(XELK_calloc),
    XELK_BUILT(XELK_free),
    XELK_BUILT(XELK_malloc),
    XELK_BUILT(XELK_AddMipToMap),
    XELK_BUILT(XELK_NewKeyframeA),
    XELK_BUILT(XELK_DeleteKeyframeA),
    XELK_BUILT(XELK_AddKeyframe),
    XELK_BUILT(XELK_RemoveKeyframe),
    XELK_BUILT(XELK_GetNextKeyframe),
    XELK_BUILT(XELK_GetPreviousKeyframe),
    XELK_BUILT(XELK_GetCurrentKeyframe),
    XELK_BUILT(XELK_GetFirstKeyframe),
    XELK_BUILT(XELK_GetLastKeyframe),
    XELK_BUILT(XELK_SetFrame),
    XELK_BUILT(XELK_SetFrameValueFLOAT),
    XELK_BUILT(XELK_NewEntityKFA),
    XELK_BUILT(XELK_DeleteEntityKFA),
    XELK_BUILT(XELK_AddEntityKF),
    XELK_BUILT(XELK_RemoveEntityKF),
    XELK_BUILT(XELK_GetFirstSceneKeyframe),
    XELK_BUILT(XELK_GetLastSceneKeyframe),
    XELK_BUILT(XELK_NewMorphKFA),
    XELK_BUILT(XELK_DeleteMorphKFA),
    XELK_BUILT(XELK_AddMorphKF),
    XELK_BUILT(XELK_RemoveMorphKF),
    XELK_BUILT(XELK_SetIntensityFrame),
    XELK_BUILT(XELK_NewIntensityKFA),
    XELK_BUILT(XELK_DeleteIntensityKFA),
    XELK_BUILT(XELK_AddIntensityKF),
    XELK_BUILT(XELK_RemoveIntensityKF),
    XELK_BUILT(XELK_SetFieldOfViewFrame),
    XELK_BUILT(XELK_SetGlowFrame),
    XELK_BUILT(XELK_NewFOVKFA),
    XELK_BUILT(XELK_DeleteFOVKFA),
    XELK_BUILT(XELK_AddFOVKF),
    XELK_BUILT(XELK_RemoveFOVKF),
    XELK_BUILT(XELK_NewGlowKFA),
    XELK_BUILT(XELK_DeleteGlowKFA),
    XELK_BUILT(XELK_AddGlowKF),
    XELK_BUILT(XELK_RemoveGlowKF),
    XELK_BUILT(XELK_memcpy),
    XELK_BUILT(XELK_memset),
    XELK_BUILT(XELK_SetRenderThreads),
};

// Evaluated while compiling, so a misplaced entry stops the build instead of sending hosts' calls
// to the wrong function: with the first two entries swapped, the comparison already fails at index
// 0. namesMatch deduces a single N from both arrays, so lists of different lengths do not compile
// either, and a new function has to go into both at the same position. Only names are compared.
// XELK_BUILT makes the name from the function's own identifier, so name and thunk cannot drift
// apart, but a changed parameter list passes unnoticed, and so does an entry switched to
// XELK_NOT_BUILT.
static_assert(xelk::call::namesMatch(kEngineEntries, xelk::kEngineFunctionNames),
              "engine table out of order");

}  // namespace

// The render workers stop with the server: none runs once the host may unload the module.
XELK_DEFINE_MODULE_ENDING(kEngineEntries, 0, releaseRenderThreads)

// The engine module's exported functions in their fixed index order: the indices are the
// interface with every host. The fixed entries 0 to 118 are followed by the extensions.
#pragma once

#include <array>
#include <string_view>

namespace xelk {

// Maps a function's index to its exported name purely by position, so the trailing numbers are
// only notes that the compiler does not check. A name added or removed in the middle shifts the
// index of each name after it; a new extension therefore goes at the end, with the array size
// raised to match. A size larger than the list still compiles and leaves empty names at the tail,
// while a smaller one is a compile error. findFunction can search an array of this type at compile
// time by exact, case-sensitive comparison: "XELK_SetPalette" gives 3, and a name entered twice
// would give its lower index.
inline constexpr std::array<std::string_view, 120> kEngineFunctionNames = {
    "XELK_SetEntityFrame",  // 0
    "XELK_SetMorphFrame",  // 1
    "XELK_SetSceneFrame",  // 2
    "XELK_SetPalette",  // 3
    "XELK_AnimSequenceA",  // 4
    "XELK_FreeEntity",  // 5
    "XELK_RemoveEntity",  // 6
    "XELK_AddEntities",  // 7
    "XELK_RemoveMorphForm",  // 8
    "XELK_SetFogAttrsA",  // 9
    "XELK_GetFogAttrsA",  // 10
    "XELK_InitGlow",  // 11
    "XELK_DeInitGlow",  // 12
    "XELK_ScaleGlowDistMask",  // 13
    "XELK_AllocGlowDistBuffer",  // 14
    "XELK_AllocGlowDistBuffers",  // 15
    "XELK_FreeGlowDistBuffer",  // 16
    "XELK_FreeGlowDistBuffers",  // 17
    "XELK_ResizeGlowDistBuffers",  // 18
    "XELK_IsXELKA",  // 19
    "XELK_LoadSceneA",  // 20
    "XELK_SaveSceneA",  // 21
    "XELK_LoadLightEffectA",  // 22
    "XELK_SaveLightEffectA",  // 23
    "XELK_AllocGouraudShadeLUT",  // 24
    "XELK_FreeGouraudShadeLUT",  // 25
    "XELK_EnableObjectDLS",  // 26
    "XELK_DisableObjectDLS",  // 27
    "XELK_CreateEnvLightMaps",  // 28
    "XELK_CalcGouraudLights",  // 29
    "XELK_AllocLightEffectA",  // 30
    "XELK_FreeLightEffectA",  // 31
    "XELK_AllocLEffectElementA",  // 32
    "XELK_FreeLEffectElementA",  // 33
    "XELK_SortLEffectElements",  // 34
    "XELK_LoadMapA",  // 35
    "XELK_GetMapA",  // 36
    "XELK_FreeMap",  // 37
    "XELK_MapObjectA",  // 38
    "XELK_AllocPaletteA",  // 39
    "XELK_FreePalette",  // 40
    "XELK_InitFFBPpower2",  // 41
    "XELK_FastFitBestPen",  // 42
    "XELK_PrecalcPerspectiveTable",  // 43
    "XELK_FreePerspectiveTable",  // 44
    "XELK_PrecalcArcSineTable",  // 45
    "XELK_FreeArcSineTable",  // 46
    "XELK_PrecalcShineLUT",  // 47
    "XELK_FreeShineLUT",  // 48
    "XELK_PrecalcTransLUT",  // 49
    "XELK_PrecalcMixLUT",  // 50
    "XELK_PrecalcAddLUT",  // 51
    "XELK_AllocLUTA",  // 52
    "XELK_FreeLUTA",  // 53
    "XELK_RenderFace",  // 54
    "XELK_ClearXView",  // 55
    "XELK_CalcTransMatrices",  // 56
    "XELK_TransformScene",  // 57
    "XELK_RenderScene",  // 58
    "XELK_FreeScene",  // 59
    "XELK_AllocDeepBuffer",  // 60
    "XELK_FreeDeepBuffer",  // 61
    "XELK_CalcFacesNormal",  // 62
    "XELK_UpdateBackColorIndex",  // 63
    "XELK_AllocXViewA",  // 64
    "XELK_FreeXView",  // 65
    "XELK_UpdateXViewA",  // 66
    "XELK_UpdateObjectColorIndex",  // 67
    "XELK_SetRenderColorModel",  // 68
    "XELK_GetRenderColorModel",  // 69
    "XELK_GetPixelSize",  // 70
    "XELK_LoadObjectA",  // 71
    "XELK_SaveObjectA",  // 72
    "XELK_AddAlpha8ToMap",  // 73
    "XELK_NewEntityA",  // 74
    "XELK_SetVolumeAttrsA",  // 75
    "XELK_GetVolumeAttrsA",  // 76
    "XELK_calloc",  // 77
    "XELK_free",  // 78
    "XELK_malloc",  // 79
    "XELK_AddMipToMap",  // 80
    "XELK_NewKeyframeA",  // 81
    "XELK_DeleteKeyframeA",  // 82
    "XELK_AddKeyframe",  // 83
    "XELK_RemoveKeyframe",  // 84
    "XELK_GetNextKeyframe",  // 85
    "XELK_GetPreviousKeyframe",  // 86
    "XELK_GetCurrentKeyframe",  // 87
    "XELK_GetFirstKeyframe",  // 88
    "XELK_GetLastKeyframe",  // 89
    "XELK_SetFrame",  // 90
    "XELK_SetFrameValueFLOAT",  // 91
    "XELK_NewEntityKFA",  // 92
    "XELK_DeleteEntityKFA",  // 93
    "XELK_AddEntityKF",  // 94
    "XELK_RemoveEntityKF",  // 95
    "XELK_GetFirstSceneKeyframe",  // 96
    "XELK_GetLastSceneKeyframe",  // 97
    "XELK_NewMorphKFA",  // 98
    "XELK_DeleteMorphKFA",  // 99
    "XELK_AddMorphKF",  // 100
    "XELK_RemoveMorphKF",  // 101
    "XELK_SetIntensityFrame",  // 102
    "XELK_NewIntensityKFA",  // 103
    "XELK_DeleteIntensityKFA",  // 104
    "XELK_AddIntensityKF",  // 105
    "XELK_RemoveIntensityKF",  // 106
    "XELK_SetFieldOfViewFrame",  // 107
    "XELK_SetGlowFrame",  // 108
    "XELK_NewFOVKFA",  // 109
    "XELK_DeleteFOVKFA",  // 110
    "XELK_AddFOVKF",  // 111
    "XELK_RemoveFOVKF",  // 112
    "XELK_NewGlowKFA",  // 113
    "XELK_DeleteGlowKFA",  // 114
    "XELK_AddGlowKF",  // 115
    "XELK_RemoveGlowKF",  // 116
    "XELK_memcpy",  // 117
    "XELK_memset",  // 118
    "XELK_SetRenderThreads",  // 119, extension
};

}  // namespace xelk

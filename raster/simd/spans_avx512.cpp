// The vector span loops for AVX-512: this source alone is compiled for AVX-512 F, BW, VL and VBMI
// (and BMI2, which every processor with them has).
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics leave their "undefined" source registers uninitialised on purpose,
// which -Wmaybe-uninitialized reports in every function that inlines them.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "raster/clut8/clut8_textured_vector_face.h"
#include "raster/clut8/clut8_vector_stages.h"
#include "raster/clut8/txt_exp_vector_rows.h"
#include "raster/rgb15/rgb15_vector_stages.h"
#include "raster/shadow/shadow_vector_stages.h"
#include "raster/simd/avx512_lanes.h"
#include "raster/simd/avx512_narrow_lanes.h"

namespace {
using Lanes = Avx512Lanes;
}

XELK_CLUT8_VECTOR_FACES(XELK_INSTANTIATE_CLUT8_VECTOR_FACE)
template struct TxtExp256Face<Lanes>;
template struct Clut8TexturedVectorFace<Lanes, Clut8Member<XELK_RTTxt | XELK_RTGur>>;
XELK_RGB15_MEMBER_FACES(XELK_INSTANTIATE_RGB15_VECTOR_SPAN)
XELK_INSTANTIATE_SHADOW_VECTOR_RUNS

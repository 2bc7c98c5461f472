// The vector span loops for AVX2: this source alone is compiled with -mavx2.
#include "raster/rgb15/rgb15_vector_stages.h"
#include "raster/shadow/shadow_vector_stages.h"
#include "raster/simd/avx2_lanes.h"

namespace {
using Lanes = Avx2Lanes;
}

XELK_RGB15_MEMBER_FACES(XELK_INSTANTIATE_RGB15_VECTOR_SPAN)
XELK_INSTANTIATE_SHADOW_VECTOR_RUNS

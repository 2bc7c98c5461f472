// The vector span loops for AVX2: this source alone is compiled with -mavx2.
#include "raster/simd/avx2_lanes.h"
#include "raster/simd/vector_span_instances.h"

XELK_INSTANTIATE_VECTOR_SPANS(Avx2Lanes)

// The vector span loops for AVX-512: this source alone is compiled for AVX-512 F, BW, VL and VBMI.
#include "raster/simd/avx512_lanes.h"
#include "raster/simd/vector_span_instances.h"

XELK_INSTANTIATE_VECTOR_SPANS(Avx512Lanes)

// Floats four at a time for the face set-up: one packed division gives four quotients. Each lane
// is the same IEEE single-precision operation as its scalar form, so results are bit for bit
// those of computing lane by lane.
#pragma once

#include <immintrin.h>

#include <cstdint>

using FloatLanes = float __attribute__((vector_size(16)));
using Int32Lanes = int32_t __attribute__((vector_size(16)));

// Each lane truncated as truncFloatToInt32 truncates it: the processor's conversion, and the
// largest value where it gives the lowest for a value from 2^31 up.
inline Int32Lanes truncFloatLanesToInt32(FloatLanes value) {
  const __m128i truncated = _mm_cvttps_epi32(value);
  const __m128i fromTop = _mm_castps_si128(_mm_cmpge_ps(value, _mm_set1_ps(2147483648.0f)));
  return Int32Lanes(_mm_xor_si128(truncated, fromTop));
}

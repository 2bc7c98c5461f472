// Eight 32-bit lanes in 256-bit registers with the AVX-512 masks (VL, BW, VBMI): the arithmetic
// of Avx2Lanes, with masked gathers, loads and stores and the byte-field selection as
// Avx512Lanes has them. For runs of eight
// pixels or fewer, where half of a 512-bit register's lanes would compute pixels no run stores
// (this processor executes a 512-bit operation as two 256-bit halves). Included only by the
// source compiled for AVX-512.
#pragma once

#if !defined(__AVX512F__) || !defined(__AVX512BW__) || !defined(__AVX512VL__) || \
    !defined(__AVX512VBMI__)
#error "avx512_narrow_lanes.h belongs to a source compiled for AVX-512 F, BW, VL and VBMI"
#endif

#include <immintrin.h>

#include <cstdint>

#include "raster/simd/avx2_lanes.h"

struct Avx512NarrowLanes : Avx2Lanes {
  using Live = __mmask8;
  static Live live(int32_t n) { return static_cast<__mmask8>((uint32_t{1} << n) - 1); }

  static I32 gatherBytes(const uint8_t* table, I32 index, Live live) {
    const I32 words = _mm256_mmask_i32gather_epi32(splat(0), live,
                                                   _mm256_andnot_si256(splat(3), index), table, 1);
    return bitAnd(_mm256_srlv_epi32(words, shiftLeft<3>(bitAnd(index, splat(3)))), splat(0xFF));
  }
  static I32 gatherWords(const uint16_t* table, I32 index, Live live) {
    const I32 words = _mm256_mmask_i32gather_epi32(
        splat(0), live, _mm256_andnot_si256(splat(3), shiftLeft<1>(index)), table, 1);
    return bitAnd(_mm256_srlv_epi32(words, shiftLeft<4>(bitAnd(index, splat(1)))), splat(0xFFFF));
  }
  static I32 gatherPairs(const uint16_t* table, I32 index, int32_t last, int32_t atLast, Live live) {
    const __mmask8 inside = _mm256_mask_cmpneq_epi32_mask(live, index, splat(last));
    return _mm256_mmask_i32gather_epi32(splat(atLast), inside, index, table, 2);
  }

  static I32 splat64(int64_t a) { return _mm256_set1_epi64x(a); }
  static I32 selectBitFields(I32 offsets, I32 a) { return _mm256_multishift_epi64_epi8(offsets, a); }

  static I32 loadWords(const uint16_t* p, int32_t n) {
    return _mm256_cvtepu16_epi32(_mm_maskz_loadu_epi16(live(n), p));
  }
  static void storeWords(uint16_t* p, I32 a, int32_t n) {
    _mm_mask_storeu_epi16(p, live(n), _mm256_cvtepi32_epi16(a));
  }
};

// Eight 32-bit lanes in AVX2 registers, with the arithmetic, loads and stores the vector span
// loops are written in (raster/simd/vector_spans.h says how they are used). Included only by the
// source compiled for AVX2.
#pragma once

#if !defined(__AVX2__)
#error "avx2_lanes.h belongs to a source compiled with -mavx2"
#endif

#include <immintrin.h>

#include <cstdint>

struct Avx2Lanes {
  static constexpr int32_t kCount = 8;
  using I32 = __m256i;

  static I32 splat(int32_t a) { return _mm256_set1_epi32(a); }
  // start, start + step, ..., start + 7 × step, wrapping as 32-bit words.
  static I32 ramp(int32_t start, int32_t step) {
    return add(splat(start),
               _mm256_mullo_epi32(splat(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
  }
  static I32 add(I32 a, I32 b) { return _mm256_add_epi32(a, b); }
  static I32 sub(I32 a, I32 b) { return _mm256_sub_epi32(a, b); }
  static I32 mul(I32 a, I32 b) { return _mm256_mullo_epi32(a, b); }
  static I32 bitAnd(I32 a, I32 b) { return _mm256_and_si256(a, b); }
  static I32 bitOr(I32 a, I32 b) { return _mm256_or_si256(a, b); }
  static I32 max(I32 a, I32 b) { return _mm256_max_epi32(a, b); }
  static I32 min(I32 a, I32 b) { return _mm256_min_epi32(a, b); }
  template <int N>
  static I32 shiftLeft(I32 a) {
    return _mm256_slli_epi32(a, N);
  }
  template <int N>
  static I32 shiftRight(I32 a) {
    return _mm256_srli_epi32(a, N);
  }
  template <int N>
  static I32 shiftRightSigned(I32 a) {
    return _mm256_srai_epi32(a, N);
  }
  static I32 shiftRight(I32 a, uint32_t n) {
    return _mm256_srl_epi32(a, _mm_cvtsi32_si128(int(n)));
  }
  static I32 shiftRightSigned(I32 a, uint32_t n) {
    return _mm256_sra_epi32(a, _mm_cvtsi32_si128(int(n)));
  }

  // The lanes a run stores: the first n, as all-ones lanes.
  using Live = I32;
  static Live live(int32_t n) {
    return _mm256_cmpgt_epi32(splat(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }

  // Gathers read for the live lanes only; the others are 0 (atLast for gatherPairs). The bytes
  // table[index] of a table whose size is a multiple of four: each lane reads the aligned word
  // that holds its byte, so no read leaves the table.
  static I32 gatherBytes(const uint8_t* table, I32 index, Live live) {
    const I32 words =
        _mm256_mask_i32gather_epi32(splat(0), reinterpret_cast<const int*>(table),
                                    _mm256_andnot_si256(splat(3), index), live, 1);
    return bitAnd(_mm256_srlv_epi32(words, shiftLeft<3>(bitAnd(index, splat(3)))), splat(0xFF));
  }
  // The 16-bit entries table[index] of a table of an even number of entries, the same way.
  static I32 gatherWords(const uint16_t* table, I32 index, Live live) {
    const I32 words =
        _mm256_mask_i32gather_epi32(splat(0), reinterpret_cast<const int*>(table),
                                    _mm256_andnot_si256(splat(3), shiftLeft<1>(index)), live, 1);
    return bitAnd(_mm256_srlv_epi32(words, shiftLeft<4>(bitAnd(index, splat(1)))), splat(0xFFFF));
  }
  // table[index] and table[index + 1] as one 32-bit word, the first in the low half, where the
  // index is not `last`; lanes at `last` get `atLast` and read nothing.
  static I32 gatherPairs(const uint16_t* table, I32 index, int32_t last, int32_t atLast, Live live) {
    const I32 inside = _mm256_andnot_si256(_mm256_cmpeq_epi32(index, splat(last)), live);
    return _mm256_mask_i32gather_epi32(splat(atLast), reinterpret_cast<const int*>(table), index,
                                       inside, 2);
  }

  // n (1..8) 16-bit pixels from p, one a lane, zero-extended.
  static I32 loadWords(const uint16_t* p, int32_t n) {
    if (n == kCount)
      return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    alignas(16) uint16_t part[kCount] = {};
    for (int32_t i = 0; i < n; ++i) part[i] = p[i];
    return _mm256_cvtepu16_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(part)));
  }
  // The low 16 bits of n (1..8) lanes to p: picked within each half, the halves gathered.
  static void storeWords(uint16_t* p, I32 a, int32_t n) {
    const I32 picked = _mm256_shuffle_epi8(
        a, _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8,
                            9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m128i words = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(picked, _mm256_setr_epi32(0, 1, 4, 5, 2, 2, 2, 2)));
    if (n == kCount) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), words);
      return;
    }
    alignas(16) uint16_t part[kCount];
    _mm_store_si128(reinterpret_cast<__m128i*>(part), words);
    for (int32_t i = 0; i < n; ++i) p[i] = part[i];
  }

  // Eight floats, and lanes picked by all bits set.
  using F32 = __m256;
  using Mask = __m256i;

  static F32 splatFloat(float a) { return _mm256_set1_ps(a); }
  // start + k × step in lane k, the product and the sum each rounded.
  static F32 rampFloat(float start, float step) {
    return _mm256_add_ps(splatFloat(start),
                         _mm256_mul_ps(splatFloat(step), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7)));
  }
  static F32 addFloat(F32 a, F32 b) { return _mm256_add_ps(a, b); }
  // The first n (1..8) lanes.
  static Mask first(int32_t n) {
    return _mm256_cmpgt_epi32(splat(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
  // n (1..8) floats from p; the other lanes 0, read from nowhere.
  static F32 loadFloats(const float* p, int32_t n) { return _mm256_maskload_ps(p, first(n)); }
  // The lanes among the first n where a < b (false where either is NaN).
  static Mask lessWithin(F32 a, F32 b, int32_t n) {
    return _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(a, b, _CMP_LT_OQ)), first(n));
  }
  static void storeFloatsWhere(float* p, F32 a, Mask where) { _mm256_maskstore_ps(p, where, a); }
  // p[k] += step (modulo 256) for the lanes k picked; the other bytes are not touched.
  static void addBytesWhere(uint8_t* p, Mask where, uint8_t step) {
    for (auto bits = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(where)));
         bits != 0; bits &= bits - 1) {
      uint8_t& counter = p[__builtin_ctz(bits)];
      counter = static_cast<uint8_t>(counter + step);
    }
  }
};

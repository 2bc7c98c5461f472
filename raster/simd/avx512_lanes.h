// Sixteen 32-bit lanes in AVX-512 registers, with the same operations as Avx2Lanes
// (raster/simd/avx2_lanes.h); partial loads and stores are masked, and 256-entry byte tables are
// looked up in registers with byte permutes (VBMI). Included only by the source compiled
// for AVX-512.
#pragma once

#if !defined(__AVX512F__) || !defined(__AVX512BW__) || !defined(__AVX512VL__) || \
    !defined(__AVX512VBMI__)
#error "avx512_lanes.h belongs to a source compiled for AVX-512 F, BW, VL and VBMI"
#endif

#include <immintrin.h>

#include <cstdint>

struct Avx512NarrowLanes;
struct Avx512Lanes {
  static constexpr int32_t kCount = 16;
  // The lanes for runs that fill half of these or less.
  using Narrow = Avx512NarrowLanes;
  using I32 = __m512i;

  static I32 splat(int32_t a) { return _mm512_set1_epi32(a); }
  static I32 ramp(int32_t start, int32_t step) {
    return add(splat(start),
               _mm512_mullo_epi32(splat(step), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                                 11, 12, 13, 14, 15)));
  }
  static I32 add(I32 a, I32 b) { return _mm512_add_epi32(a, b); }
  static I32 sub(I32 a, I32 b) { return _mm512_sub_epi32(a, b); }
  static I32 mul(I32 a, I32 b) { return _mm512_mullo_epi32(a, b); }
  static I32 bitAnd(I32 a, I32 b) { return _mm512_and_si512(a, b); }
  static I32 bitOr(I32 a, I32 b) { return _mm512_or_si512(a, b); }
  static I32 max(I32 a, I32 b) { return _mm512_max_epi32(a, b); }
  static I32 min(I32 a, I32 b) { return _mm512_min_epi32(a, b); }
  template <int N>
  static I32 shiftLeft(I32 a) {
    return _mm512_slli_epi32(a, N);
  }
  template <int N>
  static I32 shiftRight(I32 a) {
    return _mm512_srli_epi32(a, N);
  }
  template <int N>
  static I32 shiftRightSigned(I32 a) {
    return _mm512_srai_epi32(a, N);
  }
  static I32 shiftRight(I32 a, uint32_t n) {
    return _mm512_srl_epi32(a, _mm_cvtsi32_si128(int(n)));
  }
  static I32 shiftRightSigned(I32 a, uint32_t n) {
    return _mm512_sra_epi32(a, _mm_cvtsi32_si128(int(n)));
  }
  static I32 splat64(int64_t a) { return _mm512_set1_epi64(a); }
  // Byte k of each 64-bit lane: the 8 bits of a's lane from bit offsets[k] on (VBMI).
  static I32 selectBitFields(I32 offsets, I32 a) { return _mm512_multishift_epi64_epi8(offsets, a); }

  // The lanes a run stores: the first n.
  using Live = __mmask16;
  static Live live(int32_t n) { return first(n); }

  // Gathers read for the live lanes only; the others are 0 (atLast for gatherPairs).
  static I32 gatherBytes(const uint8_t* table, I32 index, Live live) {
    const I32 words = _mm512_mask_i32gather_epi32(splat(0), live,
                                                  _mm512_andnot_si512(splat(3), index), table, 1);
    return bitAnd(_mm512_srlv_epi32(words, shiftLeft<3>(bitAnd(index, splat(3)))), splat(0xFF));
  }
  static I32 gatherWords(const uint16_t* table, I32 index, Live live) {
    const I32 words = _mm512_mask_i32gather_epi32(
        splat(0), live, _mm512_andnot_si512(splat(3), shiftLeft<1>(index)), table, 1);
    return bitAnd(_mm512_srlv_epi32(words, shiftLeft<4>(bitAnd(index, splat(1)))), splat(0xFFFF));
  }
  static I32 gatherPairs(const uint16_t* table, I32 index, int32_t last, int32_t atLast, Live live) {
    const __mmask16 inside = _mm512_mask_cmpneq_epi32_mask(live, index, splat(last));
    return _mm512_mask_i32gather_epi32(splat(atLast), inside, index, table, 2);
  }

  // Word k of the result is word (index's word k) mod kSegmentWords of the kSegmentWords words
  // from p, of which the first n (1..kSegmentWords) are read and the rest are 0.
  static constexpr int32_t kSegmentWords = 32;
  static I32 wordsOf(const uint16_t* p, int32_t n, I32 index) {
    const __mmask32 read = n >= 32 ? ~__mmask32{0} : (__mmask32{1} << n) - 1;
    return _mm512_permutexvar_epi16(index, _mm512_maskz_loadu_epi16(read, p));
  }

  // The 256 bytes in four registers; a look-up permutes the two halves and picks by bit 7.
  struct ByteRow {
    __m512i quarter[4];
  };
  static ByteRow byteRow(const uint8_t* bytes) {
    ByteRow row;
    for (int i = 0; i < 4; ++i) row.quarter[i] = _mm512_loadu_si512(bytes + 64 * i);
    return row;
  }
  static I32 lookUp(const ByteRow& row, I32 index) {
    return _mm512_cvtepu8_epi32(lookUpBytes(row, index));
  }
  // The same as sixteen bytes, lane k in byte k: the row at each lane's low byte.
  using Bytes = __m128i;
  // The same, from the 256 bytes at `row` (read where the look-up needs them: a row held in
  // registers across calls would be kept in memory).
  static Bytes lookUpBytesIn(const uint8_t* row, I32 index) {
    const __m512i bytes = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(index));
    const __m512i low =
        _mm512_permutex2var_epi8(_mm512_loadu_si512(row), bytes, _mm512_loadu_si512(row + 64));
    const __m512i high = _mm512_permutex2var_epi8(_mm512_loadu_si512(row + 128), bytes,
                                                  _mm512_loadu_si512(row + 192));
    return _mm512_castsi512_si128(_mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high));
  }
  static Bytes lookUpBytes(const ByteRow& row, I32 index) {
    const __m512i bytes = _mm512_castsi128_si512(_mm512_cvtepi32_epi8(index));
    const __m512i low = _mm512_permutex2var_epi8(row.quarter[0], bytes, row.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(row.quarter[2], bytes, row.quarter[3]);
    return _mm512_castsi512_si128(_mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high));
  }

  static __mmask16 first(int32_t n) { return static_cast<__mmask16>((uint32_t{1} << n) - 1); }

  static I32 loadBytes(const uint8_t* p, int32_t n) {
    return _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(first(n), p));
  }
  static I32 loadWords(const uint16_t* p, int32_t n) {
    return _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(first(n), p));
  }
  // n bytes from p, at most kFillBytes, set to value.
  static constexpr int32_t kFillBytes = 64;
  static void fillBytes(uint8_t* p, uint8_t value, int32_t n) {
    const __mmask64 mask = n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    _mm512_mask_storeu_epi8(p, mask, _mm512_set1_epi8(static_cast<char>(value)));
  }
  static void storeBytes(uint8_t* p, I32 a, int32_t n) {
    _mm_mask_storeu_epi8(p, first(n), _mm512_cvtepi32_epi8(a));
  }
  static void storeBytes(uint8_t* p, Bytes a, int32_t n) { _mm_mask_storeu_epi8(p, first(n), a); }
  // table[index[k]] in byte k for the first n of sixteen 16-bit indices (1 .. 16); the other
  // bytes are those of other indices or 0. A run's last block reads no more than its quarter or
  // half.
  static Bytes loadBytesAt(const uint8_t* table, const uint16_t* index, int32_t n) {
    __m128i low = _mm_cvtsi32_si128(table[index[0]]);
    low = _mm_insert_epi8(low, table[index[1]], 1);
    low = _mm_insert_epi8(low, table[index[2]], 2);
    low = _mm_insert_epi8(low, table[index[3]], 3);
    if (n <= 4) return low;
    low = _mm_insert_epi8(low, table[index[4]], 4);
    low = _mm_insert_epi8(low, table[index[5]], 5);
    low = _mm_insert_epi8(low, table[index[6]], 6);
    low = _mm_insert_epi8(low, table[index[7]], 7);
    if (n <= 8) return low;
    __m128i high = _mm_cvtsi32_si128(table[index[8]]);
    high = _mm_insert_epi8(high, table[index[9]], 1);
    high = _mm_insert_epi8(high, table[index[10]], 2);
    high = _mm_insert_epi8(high, table[index[11]], 3);
    high = _mm_insert_epi8(high, table[index[12]], 4);
    high = _mm_insert_epi8(high, table[index[13]], 5);
    high = _mm_insert_epi8(high, table[index[14]], 6);
    high = _mm_insert_epi8(high, table[index[15]], 7);
    return _mm_unpacklo_epi64(low, high);
  }
  // The sixteen words high[k] × 256 + low[k] (low below 256) at p, aligned to 32 bytes.
  static void storeBytePairs(uint16_t* p, Bytes high, I32 low) {
    const __m256i shifted = _mm256_slli_epi16(_mm256_cvtepu8_epi16(high), 8);
    _mm256_store_si256(reinterpret_cast<__m256i*>(p),
                       _mm256_or_si256(shifted, _mm512_cvtepi32_epi16(low)));
  }
  static void storeWords(uint16_t* p, I32 a, int32_t n) {
    _mm256_mask_storeu_epi16(p, first(n), _mm512_cvtepi32_epi16(a));
  }

  // Sixteen floats, and lanes picked by a bit each.
  using F32 = __m512;
  using Mask = __mmask16;

  // The lanes where a equals b, and the bytes of b in those lanes, of a in the others.
  static Mask equal(I32 a, I32 b) { return _mm512_cmpeq_epi32_mask(a, b); }
  static Bytes pickBytes(Bytes a, Mask where, Bytes b) { return _mm_mask_mov_epi8(a, where, b); }

  static F32 splatFloat(float a) { return _mm512_set1_ps(a); }
  // start + k × step in lane k, the product and the sum each rounded.
  static F32 rampFloat(float start, float step) {
    return _mm512_add_ps(
        splatFloat(start),
        _mm512_mul_ps(splatFloat(step),
                      _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)));
  }
  static F32 addFloat(F32 a, F32 b) { return _mm512_add_ps(a, b); }
  // n (1..16) floats from p; the other lanes 0, read from nowhere.
  static F32 loadFloats(const float* p, int32_t n) { return _mm512_maskz_loadu_ps(first(n), p); }
  // The lanes among the first n where a < b (false where either is NaN).
  static Mask lessWithin(F32 a, F32 b, int32_t n) {
    return _mm512_mask_cmp_ps_mask(first(n), a, b, _CMP_LT_OQ);
  }
  static void storeFloatsWhere(float* p, F32 a, Mask where) { _mm512_mask_storeu_ps(p, where, a); }
  // p[k] += step (modulo 256) for the lanes k picked; the other bytes are not touched.
  static void addBytesWhere(uint8_t* p, Mask where, uint8_t step) {
    const __m128i bytes = _mm_maskz_loadu_epi8(where, p);
    _mm_mask_storeu_epi8(p, where, _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(step))));
  }
};

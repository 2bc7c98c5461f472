// The rows of XELK_CLUT8TxtFace_exp with a 256 × 256 map on the AVX-512 path. A face whose
// texture row changes slowly along its spans looks its texels up sixteen pixels at a time in the
// map rows held in registers (MapRowLanes). Any other face steps the texture row and column
// together in one 64-bit word and picks the texel index out of it with one bit extraction (BMI2,
// which every processor with the AVX-512 path has), so that a pixel is an add, the extraction,
// the texel load and the store. Included only by the source compiled for AVX-512
// (raster/simd/spans_avx512.cpp).
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "raster/clut8/map_row_lanes.h"
#include "raster/clut8/txt_face_exp_rows.h"

template <class L>
struct TxtExp256Span {
  // The row's 24 low bits (its integer part modulo 256 and its fraction) sit in bits 40-63, the
  // column's in bits 0-23, and bits 24-39 take the column's carries: one a pixel at most, and a
  // span holds at most 2^15 pixels (its ends are 16.16 positions in 32 bits, the left one not
  // below 0), so they never reach the row. A sum of such words is the row and the column each
  // stepped exactly modulo 2^24, which is all a 256 × 256 index reads.
  static constexpr uint32_t kRowShift = 40;
  // The row's and the column's integer parts (bits 56-63, 16-23): the index row × 256 + column.
  static constexpr uint64_t kIndexBits = 0xFF00000000FF0000u;

  static uint64_t packed(int32_t row, int32_t column) {
    return uint64_t{static_cast<uint32_t>(row)} << kRowShift |
           (static_cast<uint32_t>(column) & 0xFFFFFFu);
  }

  // count pixels from p, left to right, from the row and column at the first one.
  [[gnu::always_inline]] static void paint(uint8_t* p, int32_t count, int32_t row, int32_t column,
                                           int32_t rowStep, int32_t columnStep,
                                           const uint8_t* texels) {
    uint64_t at = packed(row, column);
    const uint64_t step = packed(rowStep, columnStep);
    for (; count > 0; --count) {
      *p++ = texels[_pext_u64(at, kIndexBits)];
      at += step;
    }
  }
};

template <class L>
[[gnu::flatten]] void TxtExp256Face<L>::draw(const Vertex* top, const Vertex* middle,
                                             const Vertex* bottom, const uint8_t* texels) {
  setUpTxtExpFace(
      SortedCorners{top, middle, bottom},
      [texels](TxtExpWalk& walk, FloatEdge longU, FloatEdge longV, int32_t dudx, int32_t dvdx) {
        const MapRowLanes<L> lanes(dudx, dvdx);
        const bool inLanes = lanes.fewRows();
        const auto span = [&](uint8_t* p, int32_t count, int32_t u, int32_t v) {
          if (inLanes) {
            lanes.paint(p, count, u, v, texels);
          } else {
            TxtExp256Span<L>::paint(p, count, u, v, dudx, dvdx, texels);
          }
        };
        if (walk.longIsLeft()) {
          paintTxtExpRows<true>(walk, longU, longV, dudx, dvdx, span);
        } else {
          paintTxtExpRows<false>(walk, longU, longV, dudx, dvdx, span);
        }
      });
}

// Texels of a 256 × 256 map for L::kCount pixels at a time without a load per pixel: the texture
// rows of a block of lanes fall in a few map rows (at most kMapRowsPerBlock), and each of those
// rows is read as four 64-byte registers and looked up by the lanes' columns with byte permutes,
// the lanes of that row taking its texels. For faces whose texture row changes slowly along a
// span, as it does on most faces seen from the front. Row and column are stepped in 32-bit lanes
// exactly as the scalar loops step them (modulo 2^32), and index the map as mapIndex does.
// Written over the lanes type and included only by the source compiled for AVX-512
// (raster/simd/spans_avx512.cpp).
#pragma once

#include <cstdint>

#include "numeric/fixed_point.h"
#include "raster/clut8/clut8_face_rows.h"

template <class L>
struct MapRowLanes {
  using I32 = typename L::I32;

  // The lanes' place along a run: the texture row at the block's first lane, and row and column
  // in every lane.
  struct Block {
    int32_t row;
    I32 rows;
    I32 columns;
  };

  int32_t rowStep;
  I32 rowRamp, columnRamp, rowStride, columnStride;

  // From the 16.16 steps of the texture row and column from a pixel to the one on its right.
  MapRowLanes(int32_t rowStep, int32_t columnStep)
      : rowStep(rowStep),
        rowRamp(L::ramp(0, rowStep)),
        columnRamp(L::ramp(0, columnStep)),
        rowStride(L::splat(wrapMul(rowStep, L::kCount))),
        columnStride(L::splat(wrapMul(columnStep, L::kCount))) {}

  // Whether a block's rows reach few enough map rows.
  bool fewRows() const {
    static_assert(L::kCount == 16);
    return fewMapRowsPerBlock(rowStep);
  }

  // The block of a run's first L::kCount pixels, from the row and column at the first one.
  Block start(int32_t row, int32_t column) const {
    return {row, L::add(L::splat(row), rowRamp), L::add(L::splat(column), columnRamp)};
  }

  void next(Block& b) const {
    b.row = wrapAdd(b.row, wrapMul(rowStep, L::kCount));
    b.rows = L::add(b.rows, rowStride);
    b.columns = L::add(b.columns, columnStride);
  }

  // The texels of the block's first n lanes (1 .. kCount; the others are texels of the map too).
  [[gnu::always_inline]] typename L::Bytes texels(const uint8_t* map, const Block& b,
                                                  int32_t n) const {
    const I32 columns = L::template shiftRight<16>(b.columns);
    const auto mapRow = [](int32_t row) { return (static_cast<uint32_t>(row) >> 16) & 0xFFu; };
    uint32_t at = mapRow(b.row);
    const uint32_t last = mapRow(wrapAdd(b.row, wrapMul(rowStep, n - 1)));
    typename L::Bytes picked = L::lookUpBytesIn(map + at * 256, columns);
    if (at == last) return picked;
    const I32 rows = L::bitAnd(L::template shiftRight<16>(b.rows), L::splat(0xFF));
    const uint32_t toward = rowStep < 0 ? 0xFFu : 1u;  // the next row, modulo 256
    do {
      at = (at + toward) & 0xFFu;
      picked = L::pickBytes(picked, L::equal(rows, L::splat(static_cast<int32_t>(at))),
                            L::lookUpBytesIn(map + at * 256, columns));
    } while (at != last);
    return picked;
  }

  // count pixels from p, left to right, of the texels themselves, from the 16.16 row and column
  // at the first one.
  [[gnu::always_inline]] void paint(uint8_t* p, int32_t count, int32_t row, int32_t column,
                                    const uint8_t* map) const {
    Block b = start(row, column);
    for (; count > L::kCount; count -= L::kCount, p += L::kCount) {
      L::storeBytes(p, texels(map, b, L::kCount), L::kCount);
      next(b);
    }
    L::storeBytes(p, texels(map, b, count), count);
  }
};

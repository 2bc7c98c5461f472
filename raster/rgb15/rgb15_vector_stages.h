// The RGB15 stages of rgb15_stages.h in lanes, L::kCount pixels at a time: the same 5-bit spread
// arithmetic on every lane, texels gathered. Written once over the lanes type and included only
// by the sources compiled for an instruction set (raster/simd/vector_spans.h).
#pragma once

#include <cstdint>

#include "raster/core/interpolants.h"
#include "raster/rgb15/rgb15_member_names.h"
#include "raster/rgb15/rgb15_member_traits.h"
#include "raster/rgb15/rgb15_pixels.h"
#include "raster/rgb15/rgb15_sampling.h"
#include "raster/rgb15/rgb15_stages.h"
#include "xelk/rgb15_faces.h"

namespace rgb15 {
namespace lanes {

template <class L>
using I32 = typename L::I32;

// The spread form of the pixel in bits Shift .. Shift + 14 of each lane (Shift 0 or 16). Lanes
// with byte-field selection (VBMI) pick each byte of the spread form from its place in the pixel,
// (Shift + 0, + 3, + 6, + 14 for bytes 0 to 3, the odd lane of a 64-bit pair 32 further on) and
// keep the channels' bits; the others mask and shift each channel into place.
template <class L, int Shift = 0>
[[gnu::always_inline]] inline I32<L> spread(I32<L> p) {
  if constexpr (requires { L::selectBitFields(p, p); }) {
    constexpr auto field = [](int offset) { return int64_t(Shift + offset); };
    constexpr int64_t fields = field(0) | field(3) << 8 | field(6) << 16 | field(14) << 24;
    const I32<L> offsets = L::splat64(fields | (fields + 0x20202020) << 32);
    return L::bitAnd(L::selectBitFields(offsets, p), L::splat(int32_t(kSpreadMask)));
  } else {
    if constexpr (Shift != 0) p = L::template shiftRight<Shift>(p);
    return L::bitOr(L::bitOr(L::template shiftLeft<10>(L::bitAnd(p, L::splat(0x7C00))),
                             L::template shiftLeft<5>(L::bitAnd(p, L::splat(0x03E0)))),
                    L::bitAnd(p, L::splat(0x001F)));
  }
}

template <class L>
[[gnu::always_inline]] inline I32<L> unspread(I32<L> m) {
  return L::bitOr(L::bitOr(L::bitAnd(L::template shiftRight<10>(m), L::splat(0x7C00)),
                           L::bitAnd(L::template shiftRight<5>(m), L::splat(0x03E0))),
                  L::bitAnd(m, L::splat(0x001F)));
}

// s + (((t - s) × w) >> 5), unsigned.
template <class L>
[[gnu::always_inline]] inline I32<L> blendSpread(I32<L> s, I32<L> t, I32<L> w) {
  return L::add(s, L::template shiftRight<5>(L::mul(L::sub(t, s), w)));
}

template <class L>
[[gnu::always_inline]] inline I32<L> byteOf(I32<L> value) {
  return L::min(L::max(L::template shiftRightSigned<16>(value), L::splat(0)), L::splat(255));
}

template <class L, bool LevelZero>
[[gnu::always_inline]] inline I32<L> texelIndex(const MapIndex& index, I32<L> u, I32<L> v) {
  const I32<L> row =
      L::bitAnd(L::shiftRightSigned(u, index.rowShift), L::splat(int32_t(index.rowMask)));
  const I32<L> column =
      LevelZero ? L::template shiftRightSigned<16>(v) : L::shiftRightSigned(v, index.columnShift);
  return L::add(row, L::bitAnd(column, L::splat(int32_t(index.columnMask))));
}

// Where a block of lanes finds its bilinear texels in registers instead of gathering them: every
// lane's texel and the one after it in memory lie in one row of the level, within the lanes'
// segment width (L::kSegmentWords) from `top`, and the texels below them in the same columns of
// the next row (wrapped), from `bottom`. A lane's place in the segments is
// (v >> unit) - firstColumn.
struct RowSegments {
  const uint16_t* top;
  const uint16_t* bottom;
  int32_t count;        // texels in each segment, up to the lanes' width, never past the row's end
  int32_t firstColumn;  // the leftmost lane's column, v >> unit, not wrapped
};

// Lanes that look words up in a segment loaded into a register.
template <class L>
concept SegmentLanes = requires(const uint16_t* p, I32<L> index) {
  L::wordsOf(p, 0, index);
};

// Whether the n lanes u0 + k × du, v0 + k × dv (k < n) read a level as RowSegments, and if so
// the segments. The lanes step in 32 bits; checked in 64 bits that none of them wrapped, the
// lanes' coordinates lie between the first's and the last's, so the ends' rows and columns bound
// them all. The segment's texels may not wrap round the row, nor may a pair's second texel fall
// past the row's end (there the pair is the next row's first texel, or endPair).
template <class L, bool LevelZero>
[[gnu::always_inline]] inline bool rowSegmentsOf(const TexelLevel& level, int32_t u0, int32_t du,
                                                 int32_t v0, int32_t dv, int32_t n,
                                                 RowSegments& segments) {
  const int64_t u1 = int64_t{u0} + int64_t{du} * (n - 1);
  const int64_t v1 = int64_t{v0} + int64_t{dv} * (n - 1);
  if (u1 != int32_t(u1) || v1 != int32_t(v1)) return false;
  const uint32_t unit = LevelZero ? 16 : level.index.columnShift;
  if ((u0 >> unit) != (int32_t(u1) >> unit)) return false;
  const int32_t c0 = v0 >> unit, c1 = int32_t(v1) >> unit;
  const int32_t left = c0 < c1 ? c0 : c1;
  const int32_t width = (c0 < c1 ? c1 - c0 : c0 - c1) + 2;
  const uint32_t mask = level.index.columnMask;
  const uint32_t start = uint32_t(left) & mask;
  if (width > L::kSegmentWords || start + uint32_t(width) > mask + 1) return false;
  const uint32_t top = (uint32_t(u0 >> level.index.rowShift) & level.index.rowMask) + start;
  const int32_t below = int32_t(uint32_t(u0) + uint32_t(LevelZero ? 65536 : level.oneRow));
  const uint32_t bottom = (uint32_t(below >> level.index.rowShift) & level.index.rowMask) + start;
  const uint32_t rest = mask + 1 - start;
  const uint32_t most = uint32_t(L::kSegmentWords);
  segments = {level.pixels + top, level.pixels + bottom, int32_t(rest < most ? rest : most), left};
  return true;
}

// A texel and the next one in memory as gatherPairs gives them: from the segment where there is
// one, else gathered.
template <class L, bool LevelZero>
[[gnu::always_inline]] inline I32<L> texelPairs(const TexelLevel& level, const uint16_t* segment,
                                                const RowSegments* segments, I32<L> u, I32<L> v,
                                                typename L::Live live) {
  if constexpr (SegmentLanes<L>) {
    if (segments != nullptr) {
      const I32<L> place = L::sub(L::shiftRightSigned(v, LevelZero ? 16 : level.index.columnShift),
                                  L::splat(segments->firstColumn));
      const I32<L> pairs =
          L::add(L::bitOr(place, L::template shiftLeft<16>(place)), L::splat(0x10000));
      return L::wordsOf(segment, segments->count, pairs);
    }
  }
  const int32_t endPair = int32_t(uint32_t{level.endPair[0]} | uint32_t{level.endPair[1]} << 16);
  return L::gatherPairs(level.pixels, texelIndex<L, LevelZero>(level.index, u, v),
                        int32_t(level.last), endPair, live);
}

// TexelLevel::sample in lanes; with SpreadForm the texel's spread form (spread() of it, which
// the bilinear blend gives without going through the pixel). A bilinear block reads its
// `segments` where they are not null.
template <class L, bool Bilinear, bool LevelZero, bool SpreadForm>
[[gnu::always_inline]] inline I32<L> sample(const TexelLevel& level, I32<L> u, I32<L> v,
                                            typename L::Live live, const RowSegments* segments) {
  if constexpr (!Bilinear) {
    const I32<L> texel =
        L::gatherWords(level.pixels, texelIndex<L, LevelZero>(level.index, u, v), live);
    return SpreadForm ? spread<L>(texel) : texel;
  } else {
    const I32<L> below = L::add(u, L::splat(LevelZero ? 65536 : level.oneRow));
    const I32<L> top = texelPairs<L, LevelZero>(
        level, segments != nullptr ? segments->top : nullptr, segments, u, v, live);
    const I32<L> bottom = texelPairs<L, LevelZero>(
        level, segments != nullptr ? segments->bottom : nullptr, segments, below, v, live);
    const uint32_t weightBits = LevelZero ? 11 : level.weightShift;
    const I32<L> wu = L::bitAnd(L::shiftRight(u, weightBits), L::splat(31));
    const I32<L> wv = L::bitAnd(L::shiftRight(v, weightBits), L::splat(31));
    // Each word holds a texel in its low half and the next in its high half.
    const I32<L> mask = L::splat(int32_t(kSpreadMask));
    const I32<L> a = L::bitAnd(blendSpread<L>(spread<L>(top), spread<L>(bottom), wu), mask);
    const I32<L> b =
        L::bitAnd(blendSpread<L>(spread<L, 16>(top), spread<L, 16>(bottom), wu), mask);
    const I32<L> blended = blendSpread<L>(a, b, wv);
    return SpreadForm ? L::bitAnd(blended, mask) : unspread<L>(blended);
  }
}

// shadePixel for L::kCount pixels: v the interpolants, under the pixels in the buffer; maps are
// read for the live lanes only.
template <class L, class M>
[[gnu::always_inline]] inline I32<L> shadeLanes(const Rgb15Surface& s, const I32<L>* v,
                                                I32<L> under, typename L::Live live,
                                                const RowSegments* segments) {
  // The blends of transparency and fog take the spread form, which a texel then comes in
  // straight from the sampler: spread(unspread(m)) is m with its spare bits cleared.
  constexpr bool kBlends = M::kWeight != Weight::None || M::kFog;
  constexpr bool kSpreadTexel = kBlends && !M::kLitTexel;
  I32<L> pixel;  // a pixel, or a texel's spread form where kSpreadTexel
  if constexpr (M::kTxt) {
    pixel = sample<L, M::kBilinear, !M::kMip, kSpreadTexel>(s.texels, v[kTexRow], v[kTexCol], live,
                                                            segments);
  } else if constexpr (M::kEnv) {
    pixel = sample<L, M::kBilinear, true, kSpreadTexel>(s.texels, v[kEnvRow], v[kEnvCol], live,
                                                        segments);
  } else if constexpr (M::kLitColour) {
    pixel = L::bitOr(
        L::bitOr(L::template shiftLeft<10>(L::template shiftRight<3>(byteOf<L>(v[kRed]))),
                 L::template shiftLeft<5>(L::template shiftRight<3>(byteOf<L>(v[kGreen])))),
        L::template shiftRight<3>(byteOf<L>(v[kBlue])));
  } else {
    pixel = L::splat(s.colour);
  }
  if constexpr (M::kLitTexel) {
    const I32<L> red = L::bitAnd(L::mul(L::bitAnd(pixel, L::splat(0x7C00)), byteOf<L>(v[kRed])),
                                 L::splat(0x7C0000));
    const I32<L> green = L::bitAnd(L::mul(L::bitAnd(pixel, L::splat(0x03E0)), byteOf<L>(v[kGreen])),
                                   L::splat(0x3E000));
    const I32<L> blue = L::bitAnd(L::mul(L::bitAnd(pixel, L::splat(0x001F)), byteOf<L>(v[kBlue])),
                                  L::splat(0x1F00));
    pixel = L::template shiftRight<8>(L::add(L::add(red, green), blue));
  }
  if constexpr (!kBlends) {
    return pixel;
  } else {
    constexpr bool texelSpread = kSpreadTexel && (M::kTxt || M::kEnv);
    I32<L> m = texelSpread ? pixel : spread<L>(pixel);
    const I32<L> mask = L::splat(int32_t(kSpreadMask));
    if constexpr (M::kWeight == Weight::Const) {
      m = L::bitAnd(blendSpread<L>(spread<L>(under), m, L::splat(int32_t(s.weight))), mask);
    } else if constexpr (M::kWeight == Weight::Alpha) {
      const I32<L> alpha = L::gatherBytes(
          s.alpha.alpha, texelIndex<L, true>(s.alpha.index, v[kTexRow], v[kTexCol]), live);
      m = L::bitAnd(blendSpread<L>(spread<L>(under), m, L::template shiftRight<3>(alpha)), mask);
    }
    if constexpr (M::kFog) {
      m = blendSpread<L>(m, L::splat(int32_t(s.fog)),
                         L::template shiftRight<3>(byteOf<L>(v[kFogLevel])));
    }
    return unspread<L>(m);
  }
}

// A run in lanes: count pixels from the leftmost one, p, with the member's values there and
// their steps to the right, packed (OwnValues). Lanes past the run's end compute too, but read
// no map, and only the run's pixels are stored. A bilinear member reads each block's texels from
// RowSegments where the block's lanes have them, the lanes can look them up and the face's steps
// are short (Rgb15Surface::shortSteps).
template <class L, class M>
[[gnu::always_inline]] inline void paintLanes(uint16_t* p, int32_t count, const int32_t* values,
                                              const int32_t* steps, const Rgb15Surface& s) {
  I32<L> v[M::kInterpolantCount];
  I32<L> stride[M::kInterpolantCount];
  forEachInterpolant<M>([&](auto a) {
    constexpr size_t slot = packedSlot<M, Packing::Own>(a);
    v[a] = L::ramp(values[slot], steps[slot]);
    stride[a] = L::splat(static_cast<int32_t>(static_cast<uint32_t>(steps[slot]) * L::kCount));
  });
  constexpr bool kSegments = (M::kTxt || M::kEnv) && M::kBilinear && SegmentLanes<L>;
  constexpr bool kLevelZero = !M::kTxt || !M::kMip;
  // The map's row and column coordinates of the block's leftmost pixel, stepped as the lanes are.
  [[maybe_unused]] uint32_t row = 0, column = 0;
  [[maybe_unused]] int32_t rowStep = 0, columnStep = 0;
  if constexpr (kSegments) {
    constexpr size_t kRow = packedSlot<M, Packing::Own>(M::kTxt ? kTexRow : kEnvRow);
    constexpr size_t kColumn = packedSlot<M, Packing::Own>(M::kTxt ? kTexCol : kEnvCol);
    row = uint32_t(values[kRow]);
    column = uint32_t(values[kColumn]);
    rowStep = steps[kRow];
    columnStep = steps[kColumn];
  }
  for (; count > 0; count -= L::kCount, p += L::kCount) {
    const int32_t n = count < L::kCount ? count : L::kCount;
    const I32<L> under = M::kWeight != Weight::None ? L::loadWords(p, n) : L::splat(0);
    RowSegments segments;
    bool inSegments = false;
    if constexpr (kSegments) {
      if (s.shortSteps) {
        inSegments = rowSegmentsOf<L, kLevelZero>(s.texels, int32_t(row), rowStep, int32_t(column),
                                                  columnStep, n, segments);
        row += uint32_t(rowStep) * L::kCount;
        column += uint32_t(columnStep) * L::kCount;
      }
    }
    L::storeWords(p, shadeLanes<L, M>(s, v, under, L::live(n), inSegments ? &segments : nullptr),
                  n);
    forEachInterpolant<M>([&](auto a) { v[a] = L::add(v[a], stride[a]); });
  }
}

}  // namespace lanes

// Whether a member's short runs go to narrower lanes where the path has them: for members that
// read a map, whose gathers and filter the lanes no run stores would do for nothing, they cost
// more than the extra branch (measured: nearest texels 1 to 6 % faster at 8-pixel cells); for
// the Gouraud colour they do not pay.
template <class M>
constexpr bool narrowLanesPay() {
  return M::kTxt || M::kEnv;
}

// A run in L's lanes, or in the narrower ones where it fits them and they pay.
template <class L, class M>
void Rgb15VectorSpan<L, M>::paint(uint16_t* p, int32_t count, const int32_t* values,
                                  const int32_t* steps, const Rgb15Surface& surface) {
  if constexpr (narrowLanesPay<M>() && requires { typename L::Narrow; }) {
    if (count <= L::Narrow::kCount) {
      lanes::paintLanes<typename L::Narrow, M>(p, count, values, steps, surface);
      return;
    }
  }
  lanes::paintLanes<L, M>(p, count, values, steps, surface);
}

}  // namespace rgb15

#define XELK_INSTANTIATE_RGB15_VECTOR_SPAN(name, variant) \
  template struct rgb15::Rgb15VectorSpan<                 \
      Lanes, rgb15::Rgb15Member<rgb15MemberOfName("XELK_RGB15" #name "Face" #variant)>>;

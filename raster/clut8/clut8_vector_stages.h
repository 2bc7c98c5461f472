// The CLUT8 stages of clut8_stages.h in lanes: the same table loads for L::kCount pixels at a
// time, each a gather from its table (a 256-entry row held in registers where the lanes have
// byte permutes). Written once over the lanes type; included only by the sources compiled for an
// instruction set (raster/simd/vector_spans.h), and using nothing but the lanes and plain data.
#pragma once

#include <cstdint>

#include "raster/clut8/clut8_member_traits.h"
#include "raster/clut8/clut8_stages.h"
#include "raster/core/interpolants.h"
#include "xelk/fog.h"

namespace clut8_lanes {

template <class L>
using I32 = typename L::I32;

// Bits 8-15 from the row's integer part, bits 0-7 from the column's, as mapIndex.
template <class L>
[[gnu::always_inline]] inline I32<L> mapIndex(I32<L> row, I32<L> column) {
  return L::bitOr(L::bitAnd(L::template shiftRight<8>(row), L::splat(0xFF00)),
                  L::bitAnd(L::template shiftRight<16>(column), L::splat(0xFF)));
}

// The integer part, limited to 0 .. last where the run may leave that range (integerIndex).
template <class L, bool Clamp>
[[gnu::always_inline]] inline I32<L> integerIndex(I32<L> value, int32_t last) {
  const I32<L> whole = L::template shiftRightSigned<16>(value);
  if constexpr (Clamp) return L::min(L::max(whole, L::splat(0)), L::splat(last));
  return whole;
}

// The tables of a run: what the lanes hold in registers beside the plain pointers.
template <class L, class M>
struct Tables {
  const Clut8Tables& t;
  // The one 256-entry row a member of a single colour source reads: the Gouraud row of the
  // surface pen, or the flat transparency table.
  typename L::ByteRow row;

  static constexpr bool kShadeRow = M::kGur && !M::kTxt && !M::kEnv;

  explicit Tables(const Clut8Tables& tables)
      : t(tables),
        row(L::byteRow(kShadeRow ? tables.shade + (tables.pen << 8)
                       : M::kFlatTrn ? tables.trans
                                     : tables.shade)) {}
};

// shadePixel for L::kCount pixels: v the interpolants, under the pens in the buffer.
template <class L, class M, bool Clamp>
[[gnu::always_inline]] inline I32<L> shadeLanes(const Tables<L, M>& tables, const I32<L>* v,
                                                I32<L> under) {
  const Clut8Tables& t = tables.t;
  I32<L> texel = L::splat(0);
  I32<L> texIndex = L::splat(0);
  if constexpr (M::kTxt || M::kBmp) texIndex = mapIndex<L>(v[kTexRow], v[kTexCol]);
  if constexpr (M::kTxt) texel = L::gatherBytes(t.texels, texIndex);
  I32<L> envTexel = L::splat(0);
  if constexpr (M::kEnv) {
    I32<L> envIndex = mapIndex<L>(v[kEnvRow], v[kEnvCol]);
    if constexpr (M::kBmp) {
      envIndex = L::bitAnd(L::add(envIndex, L::gatherWords(t.bump, texIndex)), L::splat(0xFFFF));
    }
    envTexel = L::gatherBytes(t.env, envIndex);
  }
  I32<L> pen;
  if constexpr (M::kTxt && M::kEnv) {
    pen = L::gatherBytes(t.shine, L::bitOr(L::template shiftLeft<8>(envTexel), texel));
  } else if constexpr (M::kTxt) {
    pen = texel;
  } else if constexpr (M::kEnv) {
    pen = envTexel;
  } else {
    pen = L::splat(int32_t(t.pen));
  }
  if constexpr (M::kGur) {
    const I32<L> intensity = integerIndex<L, Clamp>(v[kLight], 255);
    if constexpr (Tables<L, M>::kShadeRow) {
      pen = L::lookUp(tables.row, intensity);
    } else {
      pen = L::gatherBytes(t.shade, L::bitOr(L::template shiftLeft<8>(pen), intensity));
    }
  }
  if constexpr (M::kFlatTrn) {
    pen = L::lookUp(tables.row, under);
  } else if constexpr (M::kTrn) {
    pen = L::gatherBytes(t.trans, L::bitOr(L::template shiftLeft<8>(pen), under));
  }
  if constexpr (M::kFog) {
    const I32<L> level =
        L::gatherBytes(t.fogLevels, integerIndex<L, Clamp>(v[kDepth], int32_t{kFogDepths} - 1));
    pen = L::gatherBytes(t.fog, L::bitOr(L::template shiftLeft<8>(pen), level));
  }
  return pen;
}

template <class L, class M, bool Clamp>
[[gnu::always_inline]] inline void paintLanes(const Clut8Tables& t, uint8_t* p, int32_t count,
                                              const int32_t* values, const int32_t* steps) {
  const Tables<L, M> tables(t);
  I32<L> v[M::kInterpolantCount];
  I32<L> stride[M::kInterpolantCount];
  forEachInterpolant<M>([&](auto a) {
    v[a] = L::ramp(values[a], steps[a]);
    stride[a] = L::splat(static_cast<int32_t>(static_cast<uint32_t>(steps[a]) * L::kCount));
  });
  for (; count > 0; count -= L::kCount, p += L::kCount) {
    const int32_t n = count < L::kCount ? count : L::kCount;
    const I32<L> under = M::kTrn ? L::loadBytes(p, n) : L::splat(0);
    L::storeBytes(p, shadeLanes<L, M, Clamp>(tables, v, under), n);
    forEachInterpolant<M>([&](auto a) { v[a] = L::add(v[a], stride[a]); });
  }
}

}  // namespace clut8_lanes

template <class L, class M>
void Clut8VectorSpan<L, M>::paint(const Clut8Tables& t, uint8_t* leftmost, int32_t count,
                                  const int32_t* values, const int32_t* steps, bool clamp) {
  if (clamp) {
    clut8_lanes::paintLanes<L, M, true>(t, leftmost, count, values, steps);
  } else {
    clut8_lanes::paintLanes<L, M, false>(t, leftmost, count, values, steps);
  }
}

#define XELK_INSTANTIATE_CLUT8_VECTOR_SPAN(name) \
  template struct Clut8VectorSpan<Lanes, Clut8Member<clut8EffectsOfName(#name)>>;

// The CLUT8 span loop in lanes, L::kCount pixels at a time, written once over the lanes type and
// included only by the sources compiled for an instruction set (raster/simd/vector_spans.h).
// The lanes compute what the interpolants give for each pixel (map indices, Gouraud and fog
// depth indices, clamped only where the run can leave the table); the table loads that follow
// are one load a pixel, as in the scalar loop, since a gather costs more than separate loads.
// A member whose only table is one 256-entry row (the Gouraud row of a flat colour, the flat
// transparency table) does its look-ups in registers where the lanes can permute bytes.
#pragma once

#include <cstdint>
#include <type_traits>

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

template <class L, class M, bool Clamp>
[[gnu::always_inline]] inline void paintRows(const Clut8Tables& t, uint8_t* p, int32_t count,
                                             I32<L>* v, const I32<L>* stride) {
  const typename L::ByteRow row = L::byteRow(M::kGur ? t.shade + (t.pen << 8) : t.trans);
  const auto block = [&](int32_t n, auto clamp) {
    const I32<L> index = M::kGur ? integerIndex<L, decltype(clamp)::value>(v[kLight], 255)
                                 : L::loadBytes(p, n);
    L::storeBytes(p, L::lookUp(row, index), n);
  };
  for (; count >= L::kCount; count -= L::kCount, p += L::kCount) {
    block(L::kCount, std::bool_constant<Clamp>{});
    forEachInterpolant<M>([&](auto a) { v[a] = L::add(v[a], stride[a]); });
  }
  // The lanes past the run's end still look up: clamped, they stay inside the row.
  if (count > 0) block(count, std::true_type{});
}

template <class L, class M, bool Clamp>
[[gnu::always_inline]] inline void paintIndexed(const Clut8Tables& t, uint8_t* p, int32_t count,
                                                I32<L>* v, const I32<L>* stride) {
  for (; count > 0; count -= L::kCount, p += L::kCount) {
    alignas(64) uint32_t tex[L::kCount];
    alignas(64) uint32_t env[L::kCount];
    alignas(64) uint32_t intensity[L::kCount];
    alignas(64) uint32_t depth[L::kCount];
    if constexpr (M::kTxt || M::kBmp) L::store(tex, mapIndex<L>(v[kTexRow], v[kTexCol]));
    if constexpr (M::kEnv) L::store(env, mapIndex<L>(v[kEnvRow], v[kEnvCol]));
    if constexpr (M::kGur) L::store(intensity, integerIndex<L, Clamp>(v[kLight], 255));
    if constexpr (M::kFog) {
      L::store(depth, integerIndex<L, Clamp>(v[kDepth], int32_t{kFogDepths} - 1));
    }
    const int32_t n = count < L::kCount ? count : L::kCount;
    for (int32_t i = 0; i < n; ++i) {
      Clut8Indices at;
      if constexpr (M::kTxt || M::kBmp) at.tex = tex[i];
      if constexpr (M::kEnv) at.env = env[i];
      if constexpr (M::kGur) at.intensity = intensity[i];
      if constexpr (M::kFog) at.depth = depth[i];
      p[i] = shadeIndices<M>(t, at, p[i]);
    }
    forEachInterpolant<M>([&](auto a) { v[a] = L::add(v[a], stride[a]); });
  }
}

template <class L, class M, bool Clamp>
[[gnu::always_inline]] inline void paintLanes(const Clut8Tables& t, uint8_t* p, int32_t count,
                                              const int32_t* values, const int32_t* steps) {
  I32<L> v[M::kInterpolantCount];
  I32<L> stride[M::kInterpolantCount];
  forEachInterpolant<M>([&](auto a) {
    v[a] = L::ramp(values[a], steps[a]);
    stride[a] = L::splat(static_cast<int32_t>(static_cast<uint32_t>(steps[a]) * L::kCount));
  });
  if constexpr (L::kRowsInRegisters && kClut8RowMember<M>) {
    paintRows<L, M, Clamp>(t, p, count, v, stride);
  } else {
    paintIndexed<L, M, Clamp>(t, p, count, v, stride);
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

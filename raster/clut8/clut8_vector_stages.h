// The CLUT8 span loops in AVX-512 lanes, L::kCount pixels at a time. The members whose one table
// is a 256-entry row (the Gouraud row of the flat colour, the flat transparency table) hold the
// row in four registers and look it up with byte permutes; the textured members (plain and with
// Gouraud) compute their texel indices in lanes and gather the texels, and then the Gouraud
// shades, from their 256 × 256 tables. Written over the lanes type and included only by the
// source compiled for AVX-512 (raster/simd/vector_spans.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include "raster/clut8/clut8_member_traits.h"
#include "raster/clut8/clut8_stages.h"
#include "raster/core/interpolants.h"

namespace clut8_lanes {

template <class L>
using I32 = typename L::I32;

// The integer part, limited to 0 .. last where the run may leave that range (integerIndex).
template <class L, bool Clamp>
[[gnu::always_inline]] inline I32<L> integerIndex(I32<L> value, int32_t last) {
  const I32<L> whole = L::template shiftRightSigned<16>(value);
  if constexpr (Clamp) return L::min(L::max(whole, L::splat(0)), L::splat(last));
  return whole;
}

// A run's values in lanes: each lane one pixel, stepped L::kCount pixels at a time.
template <class L>
struct Ramp {
  I32<L> at;
  I32<L> stride;

  Ramp(int32_t value, int32_t step)
      : at(L::ramp(value, step)),
        stride(L::splat(static_cast<int32_t>(static_cast<uint32_t>(step) * L::kCount))) {}
  void next() { at = L::add(at, stride); }
};

// Runs of the members of one 256-entry row.
template <class L, class M, bool Clamp>
[[gnu::always_inline]] inline void paintRow(const Clut8Tables& t, uint8_t* p, int32_t count,
                                            const int32_t* values, const int32_t* steps) {
  static_assert(!M::kTxt && !M::kEnv && !M::kFog && (M::kGur != M::kFlatTrn),
                "a member of one 256-entry row");
  const typename L::ByteRow row = L::byteRow(M::kGur ? t.shade + (t.pen << 8) : t.trans);
  I32<L> light = L::splat(0);
  I32<L> stride = L::splat(0);
  if constexpr (M::kGur) {
    light = L::ramp(values[kLight], steps[kLight]);
    stride = L::splat(static_cast<int32_t>(static_cast<uint32_t>(steps[kLight]) * L::kCount));
  }
  // Gouraud: the row at the intensity; flat transparency: the row at the pen under the pixel.
  const auto block = [&](int32_t n, auto clamp) {
    const I32<L> index =
        M::kGur ? integerIndex<L, decltype(clamp)::value>(light, 255) : L::loadBytes(p, n);
    L::storeBytes(p, L::lookUp(row, index), n);
  };
  for (; count >= L::kCount; count -= L::kCount, p += L::kCount) {
    block(L::kCount, std::bool_constant<Clamp>{});
    light = L::add(light, stride);
  }
  // The lanes past the run's end still look up: clamped, they stay inside the row.
  if (count > 0) block(count, std::true_type{});
}

// Runs of the textured members: the texel at mapIndex of the texture row and column, then with
// Gouraud the shade of that texel at the intensity.
template <class L, class M, bool Clamp>
[[gnu::always_inline]] inline void paintTexels(const Clut8Tables& t, uint8_t* p, int32_t count,
                                               const int32_t* values, const int32_t* steps) {
  static_assert(M::kTxt && !M::kEnv && !M::kBmp && !M::kTrn && !M::kFog && !M::kPrs,
                "a textured member of at most Gouraud besides");
  Ramp<L> row(values[kTexRow], steps[kTexRow]);
  Ramp<L> column(values[kTexCol], steps[kTexCol]);
  Ramp<L> light(M::kGur ? values[kLight] : 0, M::kGur ? steps[kLight] : 0);
  // Every index is masked into its 256 × 256 table, the lanes past the run's end too (their
  // intensity clamped), so no gather reads outside a table.
  const auto block = [&](int32_t n, auto clamp) {
    const I32<L> index =
        L::bitOr(L::bitAnd(L::template shiftRight<8>(row.at), L::splat(0xFF00)),
                 L::bitAnd(L::template shiftRight<16>(column.at), L::splat(0xFF)));
    I32<L> pen = L::gatherBytes(t.texels, index);
    if constexpr (M::kGur) {
      pen = L::gatherBytes(t.shade, L::bitOr(L::template shiftLeft<8>(pen),
                                             integerIndex<L, decltype(clamp)::value>(light.at, 255)));
    }
    L::storeBytes(p, pen, n);
  };
  for (; count >= L::kCount; count -= L::kCount, p += L::kCount) {
    block(L::kCount, std::bool_constant<Clamp>{});
    row.next();
    column.next();
    if constexpr (M::kGur) light.next();
  }
  if (count > 0) block(count, std::true_type{});
}

template <class L, class M, bool Clamp>
[[gnu::always_inline]] inline void paintRun(const Clut8Tables& t, uint8_t* p, int32_t count,
                                            const int32_t* values, const int32_t* steps) {
  if constexpr (M::kTxt) {
    paintTexels<L, M, Clamp>(t, p, count, values, steps);
  } else {
    paintRow<L, M, Clamp>(t, p, count, values, steps);
  }
}

}  // namespace clut8_lanes

template <class L, class M>
void Clut8VectorSpan<L, M>::paint(const Clut8Tables& t, uint8_t* leftmost, int32_t count,
                                  const int32_t* values, const int32_t* steps, bool clamp) {
  if (clamp) {
    clut8_lanes::paintRun<L, M, true>(t, leftmost, count, values, steps);
  } else {
    clut8_lanes::paintRun<L, M, false>(t, leftmost, count, values, steps);
  }
}

template <class L, class M>
void Clut8VectorSpan<L, M>::paintRuns(const Clut8Tables& t, const Clut8Run<M>* runs, int32_t count,
                                      const int32_t* steps) {
  for (const Clut8Run<M>* run = runs; run != runs + count; ++run) {
    paint(t, run->leftmost, run->count, run->values.data(), steps, run->clamp);
  }
}

#define XELK_INSTANTIATE_CLUT8_VECTOR_SPAN(name) \
  template struct Clut8VectorSpan<Lanes, Clut8Member<clut8EffectsOfName(#name)>>;

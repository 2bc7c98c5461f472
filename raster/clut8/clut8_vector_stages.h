// The CLUT8 span loop in AVX-512 lanes for the members whose one table is a 256-entry row (the
// Gouraud row of the flat colour, the flat transparency table): the row is held in four
// registers and looked up with byte permutes, L::kCount pixels at a time. Written over the lanes
// type and included only by the source compiled for AVX-512 (raster/simd/vector_spans.h).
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

}  // namespace clut8_lanes

template <class L, class M>
void Clut8VectorSpan<L, M>::paint(const Clut8Tables& t, uint8_t* leftmost, int32_t count,
                                  const int32_t* values, const int32_t* steps, bool clamp) {
  if (clamp) {
    clut8_lanes::paintRow<L, M, true>(t, leftmost, count, values, steps);
  } else {
    clut8_lanes::paintRow<L, M, false>(t, leftmost, count, values, steps);
  }
}

#define XELK_INSTANTIATE_CLUT8_VECTOR_SPAN(name) \
  template struct Clut8VectorSpan<Lanes, Clut8Member<clut8EffectsOfName(#name)>>;

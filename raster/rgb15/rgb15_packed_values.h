// A member's affine interpolant values packed without gaps, in the order of the family's enum (a
// perspective member's texture coordinates come from the division and are left out). Each value
// is written and read on its own, so no copy of a whole array of the family's eight values,
// most of them unused, is made per face or row: such copies cost a block clear per face, and
// wide loads of values just stored one by one stall the store forwarding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "raster/rgb15/rgb15_member_traits.h"

namespace rgb15 {

template <class M>
constexpr bool isAffine(Rgb15Interpolant a) {
  return M::interpolates(a) && !M::perspective(a);
}

// Where an affine interpolant sits: the number of affine ones before it.
template <class M>
constexpr size_t affineSlot(Rgb15Interpolant a) {
  size_t slot = 0;
  for (size_t i = 0; i < a; ++i) slot += isAffine<M>(Rgb15Interpolant(i)) ? 1 : 0;
  return slot;
}

template <class M>
struct AffineValues {
  std::array<int32_t, affineSlot<M>(kRgb15InterpolantCount)> slots;

  // Indexed by the family's enum, with the index a compile-time constant.
  template <Rgb15Interpolant A>
  int32_t& operator[](std::integral_constant<Rgb15Interpolant, A>) {
    static_assert(isAffine<M>(A));
    return slots[affineSlot<M>(A)];
  }
  template <Rgb15Interpolant A>
  int32_t operator[](std::integral_constant<Rgb15Interpolant, A>) const {
    static_assert(isAffine<M>(A));
    return slots[affineSlot<M>(A)];
  }
};

// An interpolant as the compile-time index AffineValues takes.
template <Rgb15Interpolant A>
inline constexpr std::integral_constant<Rgb15Interpolant, A> constant{};

}  // namespace rgb15

// A member's interpolant values packed without gaps, in the order of the family's enum: all of
// its interpolants (what a run hands the lanes), or only the affine ones (a perspective member's
// texture coordinates come from the division). Each value is written and read on its own, so no
// copy of a whole array of the family's eight values, most of them unused, is made per face,
// row or run: such copies cost a block clear, and wide loads of values just stored one by one
// stall the store forwarding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "raster/rgb15/rgb15_member_traits.h"

namespace rgb15 {

enum class Packing : uint8_t { Own, Affine };

template <class M, Packing P>
constexpr bool packs(Rgb15Interpolant a) {
  return M::interpolates(a) && (P == Packing::Own || !M::perspective(a));
}

// Where a packed interpolant sits: the number of packed ones before it.
template <class M, Packing P>
constexpr size_t packedSlot(Rgb15Interpolant a) {
  size_t slot = 0;
  for (size_t i = 0; i < a; ++i) slot += packs<M, P>(Rgb15Interpolant(i)) ? 1 : 0;
  return slot;
}

template <class M, Packing P>
struct PackedValues {
  std::array<int32_t, packedSlot<M, P>(kRgb15InterpolantCount)> slots;

  // Indexed by the family's enum, with the index a compile-time constant.
  template <Rgb15Interpolant A>
  int32_t& operator[](std::integral_constant<Rgb15Interpolant, A>) {
    static_assert(packs<M, P>(A));
    return slots[packedSlot<M, P>(A)];
  }
  template <Rgb15Interpolant A>
  int32_t operator[](std::integral_constant<Rgb15Interpolant, A>) const {
    static_assert(packs<M, P>(A));
    return slots[packedSlot<M, P>(A)];
  }
};

template <class M>
using OwnValues = PackedValues<M, Packing::Own>;
template <class M>
using AffineValues = PackedValues<M, Packing::Affine>;

// An interpolant as the compile-time index PackedValues takes.
template <Rgb15Interpolant A>
inline constexpr std::integral_constant<Rgb15Interpolant, A> constant{};

}  // namespace rgb15

// The attributes a rasterizer interpolates, named by its family. A family lists its interpolants
// in an enum (CLUT8: texture and environment coordinates, intensity, depth; RGB15 adds three
// light channels and a fog level); a member's interpolant set says which of them it carries and
// which of those come from the perspective division instead of the affine walk. Everything is
// decided while compiling, so loops over a set hold only the member's own interpolants.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

template <class S>
concept InterpolantSet = requires {
  requires std::is_enum_v<typename S::Interpolant>;
  { S::kInterpolantCount } -> std::convertible_to<size_t>;
  { S::interpolates(typename S::Interpolant{}) } -> std::same_as<bool>;
  { S::perspective(typename S::Interpolant{}) } -> std::same_as<bool>;
};

// 16.16 values of a family's interpolants, indexed by its enum. A member reads and steps only its
// own; the others stay unused and the compiler drops them.
template <InterpolantSet S>
using InterpolantValues = std::array<int32_t, S::kInterpolantCount>;

// Calls f(interpolant) for each interpolant the set carries, as a compile-time constant.
template <InterpolantSet S, class F>
inline void forEachInterpolant(F&& f) {
  using I = typename S::Interpolant;
  [&]<size_t... A>(std::index_sequence<A...>) {
    (
        [&] {
          if constexpr (S::interpolates(I(A))) f(std::integral_constant<I, I(A)>{});
        }(),
        ...);
  }(std::make_index_sequence<S::kInterpolantCount>{});
}

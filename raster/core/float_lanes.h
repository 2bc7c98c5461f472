// Floats four at a time for the face set-up: one packed division gives four quotients. Each lane
// is the same IEEE single-precision operation as its scalar form, so results are bit for bit
// those of computing lane by lane.
#pragma once

#include <array>
#include <cstddef>

#include "raster/core/interpolants.h"

using FloatLanes = float __attribute__((vector_size(16)));

inline constexpr size_t kFloatLanes = 4;

// A member's affinely interpolated attributes (those not taken from the perspective division),
// packed into lanes in the order of the family's enum.
template <InterpolantSet S>
class AffineLanes {
 public:
  using Interpolant = typename S::Interpolant;

  static constexpr bool affine(Interpolant a) { return S::interpolates(a) && !S::perspective(a); }

  static constexpr size_t laneOf(Interpolant a) {
    size_t lane = 0;
    for (size_t i = 0; i < size_t(a); ++i) lane += affine(Interpolant(i)) ? 1 : 0;
    return lane;
  }
  static constexpr size_t kCount = [] {
    size_t count = 0;
    for (size_t i = 0; i < S::kInterpolantCount; ++i) count += affine(Interpolant(i)) ? 1 : 0;
    return count;
  }();
  static constexpr size_t kRegisters = (kCount + kFloatLanes - 1) / kFloatLanes;

  std::array<FloatLanes, kRegisters> registers{};

  void set(Interpolant a, float value) { registers[laneOf(a) / kFloatLanes][laneOf(a) % kFloatLanes] = value; }
  float operator[](Interpolant a) const { return registers[laneOf(a) / kFloatLanes][laneOf(a) % kFloatLanes]; }
};

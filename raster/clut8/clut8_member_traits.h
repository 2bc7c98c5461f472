// What a CLUT8 member is made of, read from its render type bits at compile time: which stages
// it runs per pixel and which attributes it interpolates (its interpolant set).
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/core/interpolants.h"
#include "xelk/face_raster.h"

// The interpolants of the family, in the order they sit in a member's values.
enum Clut8Interpolant : uint8_t {
  kTexRow,  // texture row coordinate (Txt, Bmp)
  kTexCol,  // texture column coordinate (Txt, Bmp)
  kEnvRow,  // environment row coordinate (Env)
  kEnvCol,  // environment column coordinate (Env)
  kLight,   // intensity (Gur)
  kDepth,   // camera-space depth (Fog)
  kClut8InterpolantCount,
};

template <uint32_t Effects>
struct Clut8Member {
  static constexpr uint32_t kEffects = Effects;
  static constexpr bool kTrn = (Effects & XELK_RTTrn) != 0;
  static constexpr bool kTxt = (Effects & XELK_RTTxt) != 0;
  static constexpr bool kEnv = (Effects & XELK_RTEnv) != 0;
  static constexpr bool kBmp = (Effects & XELK_RTBmp) != 0;
  static constexpr bool kGur = (Effects & XELK_RTGur) != 0;
  static constexpr bool kFog = (Effects & XELK_RTFog) != 0;
  // Perspective correction is only part of a member that has texture coordinates.
  static constexpr bool kPrs = (Effects & XELK_RTPrs) != 0 && (kTxt || kBmp);
  // A transparent member of one flat colour blends through a 256-entry table of buffer pens.
  static constexpr bool kFlatTrn = (Effects & ~uint32_t{XELK_RTFog}) == XELK_RTTrn;

  // A member that writes the surface pen unchanged: its spans are constant fills.
  static constexpr bool kConstantPen = Effects == 0;

  using Interpolant = Clut8Interpolant;
  static constexpr size_t kInterpolantCount = kClut8InterpolantCount;

  static constexpr bool interpolates(Clut8Interpolant a) {
    switch (a) {
      case kTexRow:
      case kTexCol: return kTxt || kBmp;
      case kEnvRow:
      case kEnvCol: return kEnv;
      case kLight: return kGur;
      case kDepth: return kFog;
      default: return false;
    }
  }

  // Interpolants a perspective member takes from 1/z interpolation instead of the affine walk.
  static constexpr bool perspective(Clut8Interpolant a) {
    return kPrs && (a == kTexRow || a == kTexCol || (a == kDepth && kFog));
  }
};

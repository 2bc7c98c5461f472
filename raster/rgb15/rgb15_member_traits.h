// What an RGB15 member is made of, read from its identity (render type bits and variant) at
// compile time: its colour source, how it samples, its transparency weight, Gouraud and fog, and
// the attributes it interpolates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/core/interpolants.h"
#include "raster/face_member.h"
#include "xelk/face_raster.h"

namespace rgb15 {

// The interpolants of the family, in the order they sit in a member's values.
enum Rgb15Interpolant : uint8_t {
  kTexRow,    // texture row coordinate (textures, and the alpha of per-pixel transparency)
  kTexCol,    // texture column coordinate
  kEnvRow,    // environment row coordinate
  kEnvCol,    // environment column coordinate
  kRed,       // Gouraud: lit colour or light, red
  kGreen,     // green
  kBlue,      // blue
  kFogLevel,  // fog level 0..255
  kRgb15InterpolantCount,
};

enum class Sampling : uint8_t { Nearest, Bilinear, MipNearest, MipBilinear };

enum class Weight : uint8_t {
  None,   // opaque
  Const,  // Color's top byte >> 3
  Alpha,  // TrnMap's alpha at the texture coordinates >> 3
};

template <FaceMember F>
struct Rgb15Member {
  static constexpr FaceMember kMember = F;
  static constexpr uint32_t kEffects = F.effects;
  static constexpr bool kTrn = (kEffects & XELK_RTTrn) != 0;
  static constexpr bool kTxt = (kEffects & XELK_RTTxt) != 0;
  static constexpr bool kEnv = (kEffects & XELK_RTEnv) != 0;
  static constexpr bool kGur = (kEffects & XELK_RTGur) != 0;
  static constexpr bool kFog = (kEffects & XELK_RTFog) != 0;
  static constexpr bool kPrs = (kEffects & XELK_RTPrs) != 0 && kTxt;

  static constexpr Sampling kSampling = F.variant == FaceVariant::FourTPP      ? Sampling::Bilinear
                                        : F.variant == FaceVariant::MipOneTPP  ? Sampling::MipNearest
                                        : F.variant == FaceVariant::MipFourTPP ? Sampling::MipBilinear
                                                                               : Sampling::Nearest;
  static constexpr bool kBilinear =
      kSampling == Sampling::Bilinear || kSampling == Sampling::MipBilinear;
  static constexpr bool kMip =
      kSampling == Sampling::MipNearest || kSampling == Sampling::MipBilinear;
  static constexpr Weight kWeight = !kTrn                              ? Weight::None
                                    : F.variant == FaceVariant::Const ? Weight::Const
                                                                       : Weight::Alpha;
  // Gouraud on the flat colour interpolates the lit colour; on a texel, the light.
  static constexpr bool kLitColour = kGur && !kTxt;
  static constexpr bool kLitTexel = kGur && kTxt;
  static constexpr bool kTexCoords = kTxt || kWeight == Weight::Alpha;
  // The members whose colour source is the surface's flat colour.
  static constexpr bool kColourSource = !kTxt && !kEnv && !kLitColour;
  // The one member that draws a single colour: its spans are plain fills.
  static constexpr bool kConstantPixel = kEffects == 0;

  using Interpolant = Rgb15Interpolant;
  static constexpr size_t kInterpolantCount = kRgb15InterpolantCount;

  static constexpr bool interpolates(Rgb15Interpolant a) {
    switch (a) {
      case kTexRow:
      case kTexCol: return kTexCoords;
      case kEnvRow:
      case kEnvCol: return kEnv;
      case kRed:
      case kGreen:
      case kBlue: return kGur;
      case kFogLevel: return kFog;
      default: return false;
    }
  }

  // The texture coordinates of a perspective member come from the 1/z interpolation; its fog
  // level stays affine.
  static constexpr bool perspective(Rgb15Interpolant a) {
    return kPrs && (a == kTexRow || a == kTexCol);
  }

  // Members with interpolants draw nothing for a face of no area.
  static constexpr bool kHasInterpolants = kTexCoords || kEnv || kGur || kFog;
};

}  // namespace rgb15

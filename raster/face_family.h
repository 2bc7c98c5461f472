// Where the rasterizer families plug into the dispatch. Each family is one specialisation of
// FaceFamily that provides `function<M>` for the members it has built, for example
//
//   template <> struct FaceFamily<FaceFamilyId::CLUT8> {
//     template <FaceMember M> static constexpr XELK_FaceFunc function = &clut8Face<M>;
//   };
//
// declared in a header listed in raster/face_families.h; code that resolves members includes that
// list, never a family header alone, so every part of the engine sees the same families. A
// member whose family provides no function draws nothing: its table cells hold the NULL face of
// its model. A family may provide only some members, with a constraint on `function`.
#pragma once

#include "raster/face_member.h"

enum class FaceFamilyId : uint8_t {
  None,         // the NULL faces
  CLUT8,        // the CLUT8 members named after effect bits, and XELK_CLUT8TxtFace_exp
  RGB15,        // the RGB15 members (and selectors) named after effect bits
  CLUT8Glow,    // XELK_CLUT8GlowFace
  RGB15Glow,    // XELK_RGB15GlowFace
  RGB15Volume,  // XELK_RGB15VolFace
  Shadow,       // XELK_Shadow1Face, XELK_Shadow2Face
};

constexpr FaceFamilyId faceFamilyOf(const FaceMember& member) {
  const bool clut8 = member.model == XELK_CLUT8;
  switch (member.kind) {
    case FaceKind::Effects:
    case FaceKind::TxtExp: return clut8 ? FaceFamilyId::CLUT8 : FaceFamilyId::RGB15;
    case FaceKind::Glow: return clut8 ? FaceFamilyId::CLUT8Glow : FaceFamilyId::RGB15Glow;
    case FaceKind::Volume: return FaceFamilyId::RGB15Volume;
    case FaceKind::Shadow1:
    case FaceKind::Shadow2: return FaceFamilyId::Shadow;
    case FaceKind::Null: break;
  }
  return FaceFamilyId::None;
}

// A family that has not landed provides nothing.
template <FaceFamilyId Family>
struct FaceFamily {};

template <FaceMember M>
concept BuiltFaceMember = requires {
  FaceFamily<faceFamilyOf(M)>::template function<M>;
};

// The member's rasterizer, or `fallback` while its family has not built it.
template <FaceMember M>
constexpr XELK_FaceFunc faceMemberFunction(XELK_FaceFunc fallback) {
  if constexpr (BuiltFaceMember<M>) {
    return FaceFamily<faceFamilyOf(M)>::template function<M>;
  } else {
    return fallback;
  }
}

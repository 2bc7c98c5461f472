// Where the rasterizer families plug into the dispatch. A family is one specialisation of
// FaceFamily that provides `function<M>` for every one of its members, for example
//
//   template <> struct FaceFamily<FaceFamilyId::CLUT8> {
//     template <FaceMember M> static constexpr XELK_FaceFunc function = &clut8Face<M>;
//   };
//
// declared in a header listed in raster/face_families.h; code that resolves members includes
// that list, never a family header alone, so every part of the engine sees the same families.
// A family without its FaceFamily fails to compile, and so does a family missing a member.
#pragma once

#include "raster/face_member.h"

enum class FaceFamilyId : uint8_t {
  None,         // the NULL faces
  CLUT8,        // the CLUT8 members named after effect bits, and XELK_CLUT8TxtFace_exp
  RGB15,        // the RGB15 members (and their variants) named after effect bits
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

template <FaceFamilyId Family>
struct FaceFamily;

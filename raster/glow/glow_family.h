// The glow faces in the dispatch: the entry points it calls for faces of glowing objects.
#pragma once

#include "raster/face_family.h"
#include "xelk/face_raster.h"
#include "xelk/glow.h"

template <>
struct FaceFamily<FaceFamilyId::CLUT8Glow> {
  template <FaceMember M>
  static constexpr XELK_FaceFunc function = &XELK_CLUT8GlowFace;
};

template <>
struct FaceFamily<FaceFamilyId::RGB15Glow> {
  template <FaceMember M>
  static constexpr XELK_FaceFunc function = &XELK_RGB15GlowFace;
};

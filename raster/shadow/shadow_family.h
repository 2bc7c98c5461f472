// The shadow passes' two rasterizers as the dispatch's entry points of phases 0 and 1.
#pragma once

#include "raster/face_family.h"
#include "xelk/face_raster.h"
#include "xelk/shadow.h"

template <>
struct FaceFamily<FaceFamilyId::Shadow> {
  template <FaceMember M>
  static constexpr XELK_FaceFunc function =
      M.kind == FaceKind::Shadow1 ? &XELK_Shadow1Face : &XELK_Shadow2Face;
};

// The rasterizer families: the headers of those built, each specialising FaceFamily
// (raster/face_family.h), and the list of those pending. A pending family's table cells and entry
// points are its model's NULL face. Building a family adds its header here and takes it off the
// pending list; from then on every member the composition rules give it must exist, or the
// tables do not compile.
#pragma once

#include "raster/clut8/clut8_family.h"
#include "raster/face_family.h"
#include "raster/rgb15/rgb15_family.h"
#include "raster/shadow/shadow_family.h"
#include "raster/variant_selectors.h"
#include "raster/volume/volume_family.h"
#include "xelk/face_raster.h"

inline constexpr FaceFamilyId kPendingFamilies[] = {
    FaceFamilyId::CLUT8Glow,
    FaceFamilyId::RGB15Glow,
};

constexpr bool isPendingFamily(FaceFamilyId family) {
  for (FaceFamilyId pending : kPendingFamilies) {
    if (pending == family) return true;
  }
  return false;
}

constexpr XELK_FaceFunc nullFaceOf(uint32_t model) {
  return model == XELK_CLUT8 ? &XELK_CLUT8NULLFace : &XELK_RGB15NULLFace;
}

// The function that draws member M's faces: for a table cell or an entry point of the dispatch.
// A cell whose member comes in variants holds its family's named selector, which draws with
// selectVariant (raster/variant_selectors.h).
template <FaceMember M>
constexpr XELK_FaceFunc faceMemberFunction() {
  constexpr FaceFamilyId family = faceFamilyOf(M);
  if constexpr (M.kind == FaceKind::Null || isPendingFamily(family)) {
    return nullFaceOf(M.model);
  } else {
    return FaceFamily<family>::template function<M>;
  }
}

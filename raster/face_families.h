// The rasterizer families: the headers of all of them, each specialising FaceFamily
// (raster/face_family.h). Every member the composition rules give a family must exist, or the
// tables do not compile.
#pragma once

#include "raster/clut8/clut8_family.h"
#include "raster/face_family.h"
#include "raster/glow/glow_family.h"
#include "raster/rgb15/rgb15_family.h"
#include "raster/shadow/shadow_family.h"
#include "raster/variant_selectors.h"
#include "raster/volume/volume_family.h"
#include "xelk/face_raster.h"

constexpr XELK_FaceFunc nullFaceOf(uint32_t model) {
  return model == XELK_CLUT8 ? &XELK_CLUT8NULLFace : &XELK_RGB15NULLFace;
}

// The function that draws member M's faces: for a table cell or an entry point of the dispatch.
// A cell whose member comes in variants holds its family's named selector, which draws with
// selectVariant (raster/variant_selectors.h).
template <FaceMember M>
constexpr XELK_FaceFunc faceMemberFunction() {
  if constexpr (M.kind == FaceKind::Null) {
    return nullFaceOf(M.model);
  } else {
    return FaceFamily<faceFamilyOf(M)>::template function<M>;
  }
}

// The volume family in the dispatch: XELK_RGB15VolFace, which picks its variant per face.
#pragma once

#include "raster/face_family.h"
#include "xelk/face_raster.h"
#include "xelk/volume.h"

template <>
struct FaceFamily<FaceFamilyId::RGB15Volume> {
  template <FaceMember M>
  static constexpr XELK_FaceFunc function = &XELK_RGB15VolFace;
};

// The member a name denotes. Names are written once, in the lists of xelk/rgb15_faces.h; what a
// member is follows from its name at compile time, by finding the name among the members the
// RGB15 dispatch grid holds: each cell's member and each variant its selector can choose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "raster/face_member.h"
#include "raster/variant_selectors.h"
#include "xelk/color_model.h"
#include "xelk/face_raster.h"

// A name that no cell or variant of the grid carries is not a constant expression, so a
// misspelt member fails to compile.
consteval FaceMember rgb15MemberOfName(std::string_view name) {
  for (uint32_t index = 0; index < XELK_RenderTypeCount; ++index) {
    const FaceMember cell = faceCell(XELK_RGB15, index);
    if (cell.kind != FaceKind::Effects) continue;
    if (faceMemberName(cell).view() == name) return cell;
    if (const VariantSelector* selector = selectorOf(cell)) {
      for (size_t i = 0; i <= selector->caseCount; ++i) {
        const FaceMember variant = withVariant(cell, selector->variant(i));
        if (faceMemberName(variant).view() == name) return variant;
      }
    }
  }
  throw "not a member of the RGB15 dispatch grid";
}

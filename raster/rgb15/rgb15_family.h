// The RGB15 family in the dispatch tables: every RGB15 cell names one of the members or
// selectors declared in xelk/rgb15_faces.h. A cell whose member is missing here fails to compile.
#pragma once

#include <utility>

#include "raster/face_family.h"
#include "raster/rgb15/rgb15_member_names.h"
#include "xelk/face_raster.h"
#include "xelk/rgb15_faces.h"

namespace rgb15 {

#define XELK_RGB15_MEMBER_ENTRY(name, variant) \
  {rgb15MemberOfName("XELK_RGB15" #name "Face" #variant), &XELK_RGB15##name##Face##variant},
#define XELK_RGB15_SELECTOR_ENTRY(name) \
  {rgb15MemberOfName("XELK_RGB15" #name "Face"), &XELK_RGB15##name##Face},
inline constexpr std::pair<FaceMember, XELK_FaceFunc> kMembers[] = {
    XELK_RGB15_MEMBER_FACES(XELK_RGB15_MEMBER_ENTRY)
        XELK_RGB15_SELECTOR_FACES(XELK_RGB15_SELECTOR_ENTRY)};
#undef XELK_RGB15_MEMBER_ENTRY
#undef XELK_RGB15_SELECTOR_ENTRY

// constexpr rather than consteval, as for CLUT8: `function` below is a constexpr variable, so a
// missing member still fails to compile.
constexpr XELK_FaceFunc memberFunction(const FaceMember& member) {
  for (const auto& [known, function] : kMembers) {
    if (known == member) return function;
  }
  throw "an RGB15 cell names a member that is not built";
}

}  // namespace rgb15

template <>
struct FaceFamily<FaceFamilyId::RGB15> {
  template <FaceMember M>
  static constexpr XELK_FaceFunc function = rgb15::memberFunction(M);
};

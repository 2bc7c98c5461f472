// The CLUT8 family in the dispatch tables: every CLUT8 cell names one of the members declared in
// xelk/clut8_faces.h. A cell whose member is missing here fails to compile.
#pragma once

#include <array>
#include <utility>

#include "raster/clut8/clut8_member_names.h"
#include "raster/face_family.h"
#include "xelk/clut8_faces.h"

namespace clut8 {

#define XELK_CLUT8_FACE_ENTRY(name) {clut8EffectsOfName(#name), &XELK_CLUT8##name##Face},
inline constexpr std::pair<uint32_t, XELK_FaceFunc> kEffectMembers[] = {
    XELK_CLUT8_EFFECT_FACES(XELK_CLUT8_FACE_ENTRY)};
#undef XELK_CLUT8_FACE_ENTRY

// constexpr rather than consteval (Clang 14 cannot call a consteval function from a dependent
// initializer); `function` below is a constexpr variable, so a missing member still fails to
// compile.
constexpr XELK_FaceFunc memberFunction(FaceKind kind, uint32_t memberEffects) {
  if (kind == FaceKind::TxtExp) return &XELK_CLUT8TxtFace_exp;
  for (const auto& [effects, function] : kEffectMembers) {
    if (kind == FaceKind::Effects && effects == memberEffects) return function;
  }
  throw "a CLUT8 cell names a member that is not built";
}

}  // namespace clut8

template <>
struct FaceFamily<FaceFamilyId::CLUT8> {
  template <FaceMember M>
  static constexpr XELK_FaceFunc function = clut8::memberFunction(M.kind, M.effects);
};

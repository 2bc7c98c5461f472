// Selectors: table cells whose member comes in variants, one chosen per face from a field of the
// owning entity. Which cell selects, by which field, and which field value picks which variant
// are data; selectVariant is the one selector function every such cell instantiates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "raster/face_member.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/face_raster.h"

// The entity field a selector reads.
enum class SelectorField : uint8_t {
  TrnMap,     // 1 when the owner has a transparency map, else 0
  TxtFilter,  // the texture sampling number
  EnvFilter,  // the environment sampling number
};

inline uint32_t selectorKey(const ObjectEntity& owner, SelectorField field) {
  switch (field) {
    case SelectorField::TrnMap: return owner.TrnMap != nullptr ? 1 : 0;
    case SelectorField::TxtFilter: return owner.TxtFilter;
    case SelectorField::EnvFilter: return owner.EnvFilter;
  }
  return 0;
}

struct VariantCase {
  uint32_t key;
  FaceVariant variant;
};

// The variant of the first case whose key the field holds, else `otherwise`. The variants of
// one selector are all different.
struct VariantSelector {
  SelectorField field;
  std::array<VariantCase, 3> cases;
  size_t caseCount;
  FaceVariant otherwise;

  constexpr FaceVariant choose(uint32_t key) const {
    for (size_t i = 0; i < caseCount; ++i) {
      if (cases[i].key == key) return cases[i].variant;
    }
    return otherwise;
  }

  // Variant i of the caseCount + 1 this selector can choose.
  constexpr FaceVariant variant(size_t i) const {
    return i < caseCount ? cases[i].variant : otherwise;
  }
};

// A per-pixel weight from the transparency map when there is one, else the surface's constant.
inline constexpr VariantSelector kByTrnMap{
    SelectorField::TrnMap, {{{1, FaceVariant::OneTPP}}}, 1, FaceVariant::Const};
// Mip-mapped bilinear, mip-mapped nearest, bilinear, else nearest.
inline constexpr VariantSelector kByTxtFilter{SelectorField::TxtFilter,
                                              {{{3, FaceVariant::MipFourTPP},
                                                {2, FaceVariant::MipOneTPP},
                                                {1, FaceVariant::FourTPP}}},
                                              3,
                                              FaceVariant::OneTPP};
// Bilinear, else nearest.
inline constexpr VariantSelector kByEnvFilter{
    SelectorField::EnvFilter, {{{1, FaceVariant::FourTPP}}}, 1, FaceVariant::OneTPP};

// The RGB15 cells that select, by their member's effect bits.
inline constexpr std::pair<uint32_t, const VariantSelector*> kRGB15Selectors[] = {
    {XELK_RTTrn, &kByTrnMap},
    {XELK_RTTrn | XELK_RTTxt, &kByTrnMap},
    {XELK_RTTrn | XELK_RTEnv, &kByTrnMap},
    {XELK_RTTrn | XELK_RTTxt | XELK_RTPrs, &kByTrnMap},
    {XELK_RTTxt, &kByTxtFilter},
    {XELK_RTTxt | XELK_RTPrs, &kByTxtFilter},
    {XELK_RTTxt | XELK_RTFog, &kByTxtFilter},
    {XELK_RTTxt | XELK_RTPrs | XELK_RTFog, &kByTxtFilter},
    {XELK_RTEnv, &kByEnvFilter},
};

// The selector of a cell's member, or null when the member draws the face itself.
constexpr const VariantSelector* selectorOf(const FaceMember& member) {
  if (member.model != XELK_RGB15 || member.kind != FaceKind::Effects ||
      member.variant != FaceVariant::None) {
    return nullptr;
  }
  for (const auto& [effects, selector] : kRGB15Selectors) {
    if (effects == member.effects) return selector;
  }
  return nullptr;
}

// Draws the face with the variant of member M that the owner's field picks, each variant being
// Family::function<variant member>: instantiating a selector demands every one of its variants.
template <FaceMember M, class Family>
void selectVariant(Face* face) {
  static constexpr VariantSelector kSelector = *selectorOf(M);
  const auto& owner = *static_cast<const ObjectEntity*>(face->Owner);
  const FaceVariant chosen = kSelector.choose(selectorKey(owner, kSelector.field));
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((chosen == kSelector.variant(I)
          ? Family::template function<withVariant(M, kSelector.variant(I))>(face)
          : void()),
     ...);
  }(std::make_index_sequence<kSelector.caseCount + 1>{});
}

// Which rasterizer is which: the identity of every member of the rasterizer families, the
// composition rules that give each cell of the two dispatch tables its member, and the member's
// name, all computed at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "xelk/color_model.h"
#include "xelk/face_raster.h"

enum class FaceKind : uint8_t {
  Null,     // draws nothing
  Effects,  // a member named after its effect bits, e.g. XELK_CLUT8TrnTxtGurFace
  TxtExp,   // XELK_CLUT8TxtFace_exp, the plain textured member of any power-of-two map
  Glow,     // XELK_CLUT8GlowFace, XELK_RGB15GlowFace
  Volume,   // XELK_RGB15VolFace
  Shadow1,  // XELK_Shadow1Face, the depth pass of the shadow mask
  Shadow2,  // XELK_Shadow2Face, the stencil pass of the shadow mask
};

// How a member samples its maps or weighs its transparency, named by a suffix: one texel per
// pixel (nearest), four (bilinear), the same from a mip level, or a constant weight. Members of
// one cell that differ only in their variant are chosen at run time by a selector
// (raster/variant_selectors.h).
enum class FaceVariant : uint8_t {
  None,
  OneTPP,      // _1TPP
  FourTPP,     // _4TPP
  MipOneTPP,   // _M1TPP
  MipFourTPP,  // _M4TPP
  Const,       // _const
};

// A rasterizer: its colour model, its kind, for kind Effects the render type bits its name
// carries, and its variant. Usable as a template argument, so a family can instantiate one
// function per member.
struct FaceMember {
  uint32_t model;
  FaceKind kind;
  uint32_t effects;
  FaceVariant variant = FaceVariant::None;

  constexpr bool operator==(const FaceMember&) const = default;
};

constexpr FaceMember withVariant(FaceMember member, FaceVariant variant) {
  member.variant = variant;
  return member;
}

inline constexpr FaceMember kShadow1Face{XELK_CLUT8, FaceKind::Shadow1, 0};
inline constexpr FaceMember kShadow2Face{XELK_CLUT8, FaceKind::Shadow2, 0};
inline constexpr FaceMember kCLUT8GlowFace{XELK_CLUT8, FaceKind::Glow, 0};
inline constexpr FaceMember kRGB15GlowFace{XELK_RGB15, FaceKind::Glow, 0};
inline constexpr FaceMember kRGB15VolFace{XELK_RGB15, FaceKind::Volume, 0};

namespace face_member_detail {

constexpr bool has(uint32_t bits, uint32_t any) { return (bits & any) != 0; }
constexpr bool hasAll(uint32_t bits, uint32_t all) { return (bits & all) == all; }

constexpr FaceMember nullOf(uint32_t model) { return {model, FaceKind::Null, 0}; }

// Perspective correction only changes faces that carry texture coordinates.
constexpr uint32_t withoutIdlePrs(uint32_t bits) {
  return has(bits, XELK_RTTxt | XELK_RTBmp) ? bits : bits & ~uint32_t{XELK_RTPrs};
}

constexpr FaceMember clut8Cell(uint32_t index) {
  const uint32_t bits = withoutIdlePrs(index);
  if (has(bits, XELK_RTBmp) && !has(bits, XELK_RTEnv)) return nullOf(XELK_CLUT8);
  if (has(bits, XELK_RTGur) && (has(bits, XELK_RTBmp) || hasAll(bits, XELK_RTTxt | XELK_RTEnv))) {
    return nullOf(XELK_CLUT8);
  }
  if (bits == XELK_RTTxt) return {XELK_CLUT8, FaceKind::TxtExp, bits};
  return {XELK_CLUT8, FaceKind::Effects, bits};
}

constexpr FaceMember rgb15Cell(uint32_t index) {
  const uint32_t bits = withoutIdlePrs(index);
  const bool shadedOrFogged = has(bits, XELK_RTGur | XELK_RTFog);
  if (has(bits, XELK_RTBmp) || hasAll(bits, XELK_RTTxt | XELK_RTEnv) ||
      hasAll(bits, XELK_RTGur | XELK_RTFog) ||
      (has(bits, XELK_RTTrn | XELK_RTEnv) && shadedOrFogged)) {
    return nullOf(XELK_RGB15);
  }
  return {XELK_RGB15, FaceKind::Effects, bits};
}

}  // namespace face_member_detail

// The member of a table cell: the rasterizer for render type mask `index` in `model`.
constexpr FaceMember faceCell(uint32_t model, uint32_t index) {
  return model == XELK_CLUT8 ? face_member_detail::clut8Cell(index)
                             : face_member_detail::rgb15Cell(index);
}

// A member's name as the program knows it, built at compile time.
class FaceName {
 public:
  constexpr std::string_view view() const { return {text_.data(), size_}; }

  constexpr FaceName& operator+=(std::string_view part) {
    for (char c : part) text_[size_++] = c;
    return *this;
  }

 private:
  std::array<char, 48> text_{};
  size_t size_ = 0;
};

constexpr FaceName faceMemberName(const FaceMember& member) {
  // Name parts in the order they appear in names; Clr stands for no colour source bit at all.
  constexpr std::array<std::pair<uint32_t, std::string_view>, 7> parts{{
      {XELK_RTTrn, "Trn"},
      {XELK_RTTxt, "Txt"},
      {XELK_RTEnv, "Env"},
      {XELK_RTBmp, "Bmp"},
      {XELK_RTPrs, "Prs"},
      {XELK_RTGur, "Gur"},
      {XELK_RTFog, "Fog"},
  }};
  FaceName name;
  name += "XELK_";
  switch (member.kind) {
    case FaceKind::Shadow1: return name += "Shadow1Face";
    case FaceKind::Shadow2: return name += "Shadow2Face";
    default: break;
  }
  name += member.model == XELK_CLUT8 ? "CLUT8" : "RGB15";
  switch (member.kind) {
    case FaceKind::Null: return name += "NULLFace";
    case FaceKind::Glow: return name += "GlowFace";
    case FaceKind::Volume: return name += "VolFace";
    default: break;
  }
  if ((member.effects & (XELK_RTTrn | XELK_RTTxt | XELK_RTEnv | XELK_RTBmp)) == 0) name += "Clr";
  for (const auto& [bit, part] : parts) {
    if (member.effects & bit) name += part;
  }
  name += member.kind == FaceKind::TxtExp ? "Face_exp" : "Face";
  switch (member.variant) {
    case FaceVariant::None: break;
    case FaceVariant::OneTPP: name += "_1TPP"; break;
    case FaceVariant::FourTPP: name += "_4TPP"; break;
    case FaceVariant::MipOneTPP: name += "_M1TPP"; break;
    case FaceVariant::MipFourTPP: name += "_M4TPP"; break;
    case FaceVariant::Const: name += "_const"; break;
  }
  return name;
}

// The names of every cell of a model's table, in index order.
template <uint32_t Model>
inline constexpr auto kFaceCellNames = [] {
  std::array<FaceName, XELK_RenderTypeCount> names{};
  for (uint32_t i = 0; i < names.size(); ++i) names[i] = faceMemberName(faceCell(Model, i));
  return names;
}();

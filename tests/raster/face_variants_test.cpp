// Member variants: their names, the selector data and the one selector function.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "raster/face_families.h"
#include "raster/face_member.h"
#include "raster/variant_selectors.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/face_raster.h"
#include "xelk/map.h"
#include "xelk/mesh.h"

namespace {

// Without a variant this is the member as a grid cell holds it. It is constexpr because select
// passes its result as a template argument.
constexpr FaceMember rgb15(uint32_t effects, FaceVariant variant = FaceVariant::None) {
  return {XELK_RGB15, FaceKind::Effects, effects, variant};
}

constexpr bool named(const FaceMember& member, std::string_view name) {
  return faceMemberName(member).view() == name;
}

struct NameCase {
  FaceMember member;
  std::string_view name;
};
// The variant is a suffix after "Face", whatever effects come before it: Mip adds an M, so OneTPP
// gives "_1TPP" and MipOneTPP gives "_M1TPP".
constexpr NameCase kNames[] = {
    {rgb15(XELK_RTTxt), "XELK_RGB15TxtFace"},
    {rgb15(XELK_RTTxt, FaceVariant::OneTPP), "XELK_RGB15TxtFace_1TPP"},
    {rgb15(XELK_RTTxt, FaceVariant::FourTPP), "XELK_RGB15TxtFace_4TPP"},
    {rgb15(XELK_RTTxt, FaceVariant::MipOneTPP), "XELK_RGB15TxtFace_M1TPP"},
    {rgb15(XELK_RTTxt, FaceVariant::MipFourTPP), "XELK_RGB15TxtFace_M4TPP"},
    {rgb15(XELK_RTTrn | XELK_RTTxt | XELK_RTPrs, FaceVariant::Const),
     "XELK_RGB15TrnTxtPrsFace_const"},
    {rgb15(XELK_RTTxt | XELK_RTPrs | XELK_RTFog, FaceVariant::MipFourTPP),
     "XELK_RGB15TxtPrsFogFace_M4TPP"},
};
// Checked while compiling, so a wrong name stops the build before any test runs.
static_assert(
    std::ranges::all_of(kNames, [](const NameCase& c) { return named(c.member, c.name); }));

// Which field each selecting cell reads, and what each value of it picks.
struct PickCase {
  uint32_t effects;
  SelectorField field;
  // The field's value as choose takes it. For TrnMap it is 1 or 0; in the run-time test below a
  // set pointer picks what 1 picks here, and a null one what 0 picks.
  uint32_t key;
  FaceVariant variant;
};
constexpr uint32_t kTrn = XELK_RTTrn, kTxt = XELK_RTTxt, kEnv = XELK_RTEnv, kPrs = XELK_RTPrs,
                   kFog = XELK_RTFog;
// Trn decides first: with it set, TrnMap is read even when Txt or Env is there too. Values outside
// the listed choices fall back to OneTPP, as TxtFilter 4 does, and so does EnvFilter 3, since Env
// has no mip variants here.
constexpr PickCase kPicks[] = {
    {kTrn, SelectorField::TrnMap, 1, FaceVariant::OneTPP},
    {kTrn, SelectorField::TrnMap, 0, FaceVariant::Const},
    {kTrn | kTxt, SelectorField::TrnMap, 0, FaceVariant::Const},
    {kTrn | kEnv, SelectorField::TrnMap, 1, FaceVariant::OneTPP},
    {kTrn | kTxt | kPrs, SelectorField::TrnMap, 1, FaceVariant::OneTPP},
    {kTxt, SelectorField::TxtFilter, 3, FaceVariant::MipFourTPP},
    {kTxt, SelectorField::TxtFilter, 2, FaceVariant::MipOneTPP},
    {kTxt, SelectorField::TxtFilter, 1, FaceVariant::FourTPP},
    {kTxt, SelectorField::TxtFilter, 0, FaceVariant::OneTPP},
    {kTxt, SelectorField::TxtFilter, 4, FaceVariant::OneTPP},
    {kTxt | kPrs, SelectorField::TxtFilter, 3, FaceVariant::MipFourTPP},
    {kTxt | kFog, SelectorField::TxtFilter, 2, FaceVariant::MipOneTPP},
    {kTxt | kPrs | kFog, SelectorField::TxtFilter, 1, FaceVariant::FourTPP},
    {kEnv, SelectorField::EnvFilter, 1, FaceVariant::FourTPP},
    {kEnv, SelectorField::EnvFilter, 3, FaceVariant::OneTPP},
};
static_assert(std::ranges::all_of(kPicks, [](const PickCase& c) {
  // The null test must come first: reading through a null selector is no constant expression, so a
  // missing selector would break the assertion instead of making it false.
  const VariantSelector* s = selectorOf(rgb15(c.effects));
  return s != nullptr && s->field == c.field && s->choose(c.key) == c.variant;
}));
// Members that draw themselves select nothing, nor does a variant, nor any CLUT8 cell.
static_assert(selectorOf(rgb15(0)) == nullptr);
// The RGB15 grid does have a TxtGur member; being in the grid does not by itself mean having
// variants.
static_assert(selectorOf(rgb15(kTxt | XELK_RTGur)) == nullptr);
// A variant is already the result of a choice, so it must not lead to another one.
static_assert(selectorOf(rgb15(kTxt, FaceVariant::OneTPP)) == nullptr);
// The same effects under RGB15 read TxtFilter in kPicks.
static_assert(selectorOf({XELK_CLUT8, FaceKind::Effects, kTxt | kPrs}) == nullptr);

// Every RGB15 cell with a selector holds a member of the grid.
constexpr bool selectorsAreGridMembers() {
  for (const auto& [effects, selector] : kRGB15Selectors) {
    bool inGrid = false;
    for (uint32_t index = 0; index < XELK_RenderTypeCount; ++index) {
      // Compares with the member without a variant, because that is what cells hold. A selector
      // whose effects match no cell could not be reached through the table.
      inGrid = inGrid || faceCell(XELK_RGB15, index) == rgb15(effects);
    }
    if (!inGrid) return false;
  }
  return true;
}
static_assert(selectorsAreGridMembers());

// A family whose every member records its name when it draws.
std::vector<std::string_view> gDrawn;

// Each member gets a function of its own, so the function that was called tells which variant was
// picked; the face itself is not read.
template <FaceMember M>
void recordName(Face*) {
  // Static, because gDrawn keeps a view of the name after this function has returned.
  static constexpr FaceName kName = faceMemberName(M);
  gDrawn.push_back(kName.view());
}

// Stands in for a real family in selectVariant, so the choice can be seen without drawing pixels.
struct RecordingFamily {
  template <FaceMember M>
  static constexpr XELK_FaceFunc function = &recordName<M>;
};

// Gives each set of effects a plain function of type XELK_FaceFunc, so that the cases can hold
// selectors in an array although the effects are a template argument.
template <uint32_t Effects>
void select(Face* face) {
  selectVariant<rgb15(Effects), RecordingFamily>(face);
}

// The fields a selector should ignore are mostly set to values that would pick something else. In
// the first case TrnMap gives 1TPP, while reading TxtFilter 3 by mistake would give M4TPP.
TEST(VariantSelector, DrawsWithTheVariantTheOwnersFieldPicks) {
  // Only its address matters, since the recording functions sample nothing.
  Map trnMap{};
  const struct {
    XELK_FaceFunc selector;
    bool trnMap;
    uint32_t txtFilter, envFilter;
    std::string_view drawn;
  } cases[] = {
      {&select<XELK_RTTrn>, true, 3, 1, "XELK_RGB15TrnFace_1TPP"},
      {&select<XELK_RTTrn>, false, 3, 1, "XELK_RGB15TrnFace_const"},
      {&select<XELK_RTTrn | XELK_RTTxt | XELK_RTPrs>, false, 0, 0,
       "XELK_RGB15TrnTxtPrsFace_const"},
      {&select<XELK_RTTxt>, true, 3, 0, "XELK_RGB15TxtFace_M4TPP"},
      {&select<XELK_RTTxt>, false, 2, 1, "XELK_RGB15TxtFace_M1TPP"},
      {&select<XELK_RTTxt | XELK_RTFog>, false, 1, 0, "XELK_RGB15TxtFogFace_4TPP"},
      {&select<XELK_RTTxt | XELK_RTPrs>, false, 7, 1, "XELK_RGB15TxtPrsFace_1TPP"},
      {&select<XELK_RTEnv>, false, 3, 1, "XELK_RGB15EnvFace_4TPP"},
      {&select<XELK_RTEnv>, true, 1, 2, "XELK_RGB15EnvFace_1TPP"},
  };
  for (const auto& c : cases) {
    ObjectEntity owner{};
    owner.TrnMap = c.trnMap ? &trnMap : nullptr;
    owner.TxtFilter = c.txtFilter;
    owner.EnvFilter = c.envFilter;
    Face face{};
    face.Owner = &owner;
    // gDrawn is shared by all cases, so names left from the one before would make the comparison
    // fail.
    gDrawn.clear();
    c.selector(&face);
    // Compares the whole list, so a selector that draws twice, or not at all, fails as well as one
    // that picks the wrong variant.
    EXPECT_EQ(gDrawn, std::vector<std::string_view>{c.drawn}) << c.drawn;
  }
}

// Every family fills every cell the composition rules give it: only NULL cells hold the NULL
// face.
TEST(FaceFamilies, OnlyNullCellsHoldTheNullFace) {
  const struct {
    uint32_t model;
    const std::array<XELK_FaceFunc, XELK_RenderTypeCount>& table;
    XELK_FaceFunc nullFace;
  } tables[] = {{XELK_CLUT8, XELK_RCLUT8FFuncTable, &XELK_CLUT8NULLFace},
                {XELK_RGB15, XELK_RRGB15FFuncTable, &XELK_RGB15NULLFace}};
  for (const auto& t : tables) {
    for (uint32_t index = 0; index < XELK_RenderTypeCount; ++index) {
      const FaceMember member = faceCell(t.model, index);
      // Comparing two truth values checks both directions: a NULL cell with a real function fails,
      // and so does a cell with a member that was left at the NULL face.
      EXPECT_EQ(t.table[index] == t.nullFace, member.kind == FaceKind::Null)
          << faceMemberName(member).view() << " at " << index;
    }
  }
}

}  // namespace

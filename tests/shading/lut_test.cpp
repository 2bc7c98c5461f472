/*
 * Checks the 256 × 256 pen tables behind blending, tinting, shading, transparency and shine,
 * together with the module's arc sine and perspective tables. A test sends a request through a tag
 * list or calls a precalc function, then reads single entries by row and column. Expected pens
 * come from two palettes: a grey ramp, where results can be worked out by hand, and a scattered
 * palette, where they come from the best-pen search. Records go back through the LUT free call
 * with the scene they were shared in, while plain precalculated tables are released as raw memory.
 * Fitted results stay below pen 253, which explains many of the expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "shading/module_tables.h"
#include "tests/support/palette_fixture.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

using xelk::test::cubePalette;
using xelk::test::makePalette;
using xelk::test::PalettePtr;
using xelk::test::Rgb;
using xelk::test::scatteredPalette;
using xelk::test::Search;

// One table request with the optional fields at zero, so a case names only what its type reads.
// Level and levelEnd are 16.16 fractions: 0x8000 is one half and 0x10000 is one.
struct LUTRequest {
  uint32_t type;
  int32_t level = 0;
  int32_t levelEnd = 0;
  uint32_t color = 0;
};

// Every field is sent even when the type ignores it. A negative level travels as its unsigned bit
// pattern and must come back signed in the record, as the -5 request checks. A null scene means
// the record is not shared.
LUT* allocLUT(const LUTRequest& r, const Palette* palette, Scene* scene = nullptr) {
  const TagItem tags[] = {{XELKT_LUTType, r.type},
                          {XELKT_LUTLevel, static_cast<uint32_t>(r.level)},
                          {XELKT_LUTLevelEnd, static_cast<uint32_t>(r.levelEnd)},
                          {XELKT_LUTColor, r.color},
                          {XELKT_LUTPalette, reinterpret_cast<uintptr_t>(palette)},
                          {XELKT_LUTScene, reinterpret_cast<uintptr_t>(scene)},
                          {TAG_DONE, 0}};
  return XELK_AllocLUTA(tags);
}

// Pass the scene the record was requested with; otherwise its list is not told about the release.
// Force drops the record whatever its use count.
void freeLUT(LUT* lut, Scene* scene = nullptr, bool force = false) {
  const TagItem tags[] = {{XELKT_LUTFreeScene, reinterpret_cast<uintptr_t>(scene)},
                          {XELKT_LUTFreeForce, force},
                          {TAG_DONE, 0}};
  XELK_FreeLUTA(lut, tags);
}

// Rows are h and columns are l, so (200, 100) reads byte 51300. For add, sub and mix the row is
// the source pen and the column the destination pen; for tint and shade the row is the pen and the
// column the step from 0 to 255.
uint8_t at(const uint8_t* table, uint32_t h, uint32_t l) { return table[h * 256 + l]; }

// Pen i is the grey (i, i, i): a grey v fits pen min(v, 252), so table entries can be checked
// against hand-computed greys.
std::vector<Rgb> greyRamp(size_t count = 256) {
  std::vector<Rgb> colors;
  for (int32_t i = 0; i < static_cast<int32_t>(count); ++i) colors.push_back({i, i, i});
  return colors;
}

// Members are initialised in order, so colors must stay declared before palette, which is built
// from it. Changing colors inside a test does not alter the palette already made.
class LUTs : public ::testing::Test {
 protected:
  std::vector<Rgb> colors = scatteredPalette();
  PalettePtr palette = makePalette(colors, Search::Hash);
  PalettePtr grey = makePalette(greyRamp(), Search::Hash);

  uint32_t fit(const Rgb& c) const { return XELK_FastFitBestPen(palette.get(), c.r, c.g, c.b); }
  uint32_t ownPen(uint32_t p) const { return fit(colors[p]); }  // p itself below 253
};

TEST_F(LUTs, RecordsNeedAPaletteTagAndTablesThatReadItAPalette) {
  EXPECT_EQ(XELK_AllocLUTA(nullptr), nullptr);
  const TagItem noPalette[] = {{XELKT_LUTType, LUTShade}, {TAG_DONE, 0}};
  EXPECT_EQ(XELK_AllocLUTA(noPalette), nullptr);
  for (uint32_t type : {LUTAdd, LUTSub, LUTMix, LUTTint, LUTShade}) {
    EXPECT_EQ(allocLUT({type}, nullptr), nullptr) << type;
  }
  // Tables that read no pen can do without.
  LUT* blank = allocLUT({LUTBlank}, nullptr);
  ASSERT_NE(blank, nullptr);
  // A blank table is still a full 65536 bytes, all of them pen 0.
  EXPECT_TRUE(std::all_of(blank->Table, blank->Table + 65536, [](uint8_t e) { return e == 0; }));
  freeLUT(blank);
  freeLUT(nullptr);
}

TEST_F(LUTs, TypesWithoutATableStillMakeARecordWithTheRequest) {
  // The values include gaps between the known types and the largest unsigned one, so an unknown
  // type must yield a null table and not an index out of range.
  for (uint32_t type : {0u, 1u, 3u, 5u, 10u, 0xFFFFFFFFu}) {
    LUT* lut = allocLUT({type, -5, 0x12345, 0xABCDEF}, palette.get());
    ASSERT_NE(lut, nullptr) << type;
    EXPECT_EQ(lut->Table, nullptr);
    EXPECT_EQ(lut->UseCount, 1);
    EXPECT_EQ(lut->Type, type);
    EXPECT_EQ(lut->Level, -5);
    EXPECT_EQ(lut->LevelEnd, 0x12345);
    EXPECT_EQ(lut->TintColor, 0xABCDEFu);
    freeLUT(lut);
  }
}

// A request matching a record in the scene's list returns that record with its count raised. Each
// holder then owes one free, and the record leaves the list with the last of them.
TEST_F(LUTs, ASceneSharesEqualRequestsAndCountsTheirHolders) {
  Scene scene{};
  LUT* first = allocLUT({LUTMix, 0x8000}, palette.get(), &scene);
  // The palette takes no part in the match.
  LUT* again = allocLUT({LUTMix, 0x8000}, grey.get(), &scene);
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->UseCount, 2);
  LUT* other = allocLUT({LUTMix, 0x8001}, palette.get(), &scene);
  ASSERT_NE(other, first);
  EXPECT_EQ(scene.LUTs, other);  // newest first
  EXPECT_EQ(other->Next, first);
  LUT* elsewhere = allocLUT({LUTMix, 0x8000}, palette.get());
  EXPECT_NE(elsewhere, first);  // no scene, no cache
  freeLUT(elsewhere);

  // The count goes from 2 to 1, so the record stays linked and may still be read. After the next
  // free it must not be touched, which is why only its neighbour and the list head are checked
  // there.
  freeLUT(first, &scene);
  EXPECT_EQ(first->UseCount, 1);
  EXPECT_EQ(other->Next, first);
  freeLUT(first, &scene);
  EXPECT_EQ(other->Next, nullptr);
  EXPECT_EQ(scene.LUTs, other);

  // A record that is not in the list leaves it alone when freed.
  LUT* stray = allocLUT({LUTTint}, palette.get());
  freeLUT(stray, &scene);
  EXPECT_EQ(scene.LUTs, other);
  freeLUT(other, &scene);
  EXPECT_EQ(scene.LUTs, nullptr);
}

TEST_F(LUTs, AForcedFreeIgnoresTheOtherHolders) {
  Scene scene{};
  LUT* lut = allocLUT({LUTShade}, palette.get(), &scene);
  // The results are dropped on purpose: both calls return the record already held in lut and only
  // raise its count to 3.
  allocLUT({LUTShade}, palette.get(), &scene);
  allocLUT({LUTShade}, palette.get(), &scene);
  ASSERT_EQ(lut->UseCount, 3);
  // One forced call stands in for three frees. Only the scene's list is checked afterwards,
  // because lut no longer points to a record that may be read.
  freeLUT(lut, &scene, true);
  EXPECT_EQ(scene.LUTs, nullptr);
}

// Entries of every type against greys computed by hand (products in 16.16, truncated).
TEST_F(LUTs, EntriesFollowTheirTypesFormula) {
  struct Case {
    LUTRequest request;
    uint32_t h, l;
    uint8_t pen;
  };
  // Greys make pen and gun value equal up to 252, so each sum can be followed directly. In the
  // last shade case step 128 becomes 128 × 65536 / 255 = 32896, and 252 × 32896 >> 16 = 126.
  const Case cases[] = {
      {{LUTAdd, 0x8000}, 100, 50, 100},       // 50 + 100 / 2
      {{LUTAdd, 0x10000}, 200, 100, 252},     // clamped to 255, fitted to the last fitting pen
      {{LUTAdd, -0x10000}, 100, 30, 0},       // a negative level subtracts, clamped at 0
      {{LUTSub, 0x10000}, 30, 100, 70},
      {{LUTSub, 0x10000}, 100, 30, 0},
      {{LUTMix, 0x4000}, 200, 100, 125},      // 100 × 0.75 + 200 × 0.25
      {{LUTMix, 0x10000}, 200, 17, 200},
      {{LUTTint, 0, 0x10000, 0xC8C8C8}, 100, 51, 119},  // t = 0x3333: 119.9997
      {{LUTTint, 0, 0x10000, 0xC8C8C8}, 100, 255, 200},
      {{LUTTint, 0x10000, 0, 0xC8C8C8}, 100, 0, 200},   // the fraction may fall
      {{LUTTint, 0x10000, 0, 0xC8C8C8}, 100, 255, 100},
      {{LUTShade}, 200, 51, 39},              // 200 × 0x3333 >> 16 = 39.99
      {{LUTShade}, 200, 255, 200},
      {{LUTShade}, 252, 128, 126},
  };
  for (const Case& c : cases) {
    LUT* lut = allocLUT(c.request, grey.get());
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(at(lut->Table, c.h, c.l), c.pen)
        << "type " << c.request.type << " level " << c.request.level << " at " << c.h << ','
        << c.l;
    freeLUT(lut);
  }
}

// Where the source adds nothing, the destination pen is kept as it is and not fitted again.
// Fitting would turn pens 253..255 into others, so the loops must run to 255 to see the
// difference.
TEST_F(LUTs, MixRowsWithoutASourceAreIdentities) {
  LUT* zero = allocLUT({LUTMix, 0}, palette.get());
  for (uint32_t s = 0; s < 256; ++s) {
    for (uint32_t d = 0; d < 256; ++d) ASSERT_EQ(at(zero->Table, s, d), d);
  }
  freeLUT(zero);
  // Pen 0 becomes black: its row keeps every pen, pens 253..255 included.
  colors[0] = {0, 0, 0};
  const PalettePtr withBlack = makePalette(colors, Search::Hash);
  LUT* half = allocLUT({LUTMix, 0x8000}, withBlack.get());
  for (uint32_t d = 0; d < 256; ++d) EXPECT_EQ(at(half->Table, 0, d), d);
  // Pen 1 is not black, so its row is fitted, and a fitted entry can never be pen 255.
  EXPECT_NE(at(half->Table, 1, 255), 255);
  freeLUT(half);
}

TEST_F(LUTs, TintAndShadeColumnsAtTheEnds) {
  const uint32_t tint = 0x3060C0;
  const uint32_t tintPen = fit({0x30, 0x60, 0xC0});
  LUT* tinted = allocLUT({LUTTint, 0, 0x10000, tint}, palette.get());
  LUT* shade = allocLUT({LUTShade}, palette.get());
  const uint32_t blackPen = fit({0, 0, 0});
  for (uint32_t p = 0; p < 256; ++p) {
    EXPECT_EQ(at(tinted->Table, p, 0), p);
    EXPECT_EQ(at(tinted->Table, p, 255), tintPen);
    EXPECT_EQ(at(shade->Table, p, 0), blackPen);
    EXPECT_EQ(at(shade->Table, p, 255), ownPen(p));
  }
  freeLUT(tinted);
  freeLUT(shade);
}

// Unlike mix at level zero, these tables fit every entry, so the expected value is ownPen(d) and
// not d. The row step of 15 still reaches row 255.
TEST_F(LUTs, AddAndSubLeavePensAloneAtLevelZero) {
  for (uint32_t type : {LUTAdd, LUTSub}) {
    LUT* lut = allocLUT({type, 0}, palette.get());
    for (uint32_t s = 0; s < 256; s += 15) {
      for (uint32_t d = 0; d < 256; ++d) ASSERT_EQ(at(lut->Table, s, d), ownPen(d));
    }
    freeLUT(lut);
  }
}

// A palette of 16 colours: the pens it lacks read as black.
TEST_F(LUTs, PalettesOfFewerColoursReadTheMissingPensAsBlack) {
  // The ramp holds greys 0..15 only, so rows 16..255 have no colour of their own. Shading them
  // gives black, pen 0, and adding row 200 to pen 7 leaves 7.
  const PalettePtr small = makePalette(greyRamp(16), Search::Hash);
  LUT* shade = allocLUT({LUTShade}, small.get());
  LUT* mix = allocLUT({LUTMix, 0x8000}, small.get());
  for (uint32_t p = 16; p < 256; ++p) {
    EXPECT_EQ(at(shade->Table, p, 255), 0);
    EXPECT_EQ(at(mix->Table, p, 9), 9);  // a black source: identity row
  }
  EXPECT_EQ(at(shade->Table, 15, 255), 15);
  freeLUT(shade);
  freeLUT(mix);
  uint8_t* add = XELK_PrecalcAddLUT(small.get());
  EXPECT_EQ(at(add, 200, 7), 7);
  XELK_free(add);
}

// The entity holds the table between calls, so tests replace or refill it without freeing, and
// TearDown releases whatever is left.
class TransparencyTable : public LUTs {
 protected:
  ObjectEntity entity{};
  void TearDown() override { XELK_free(entity.TransTable); }
};

TEST_F(TransparencyTable, FlatColoursFillOnlyTheFirstRow) {
  const uint32_t pen = 40;
  const uint32_t rgb =
      static_cast<uint32_t>(colors[pen].r << 16 | colors[pen].g << 8 | colors[pen].b);
  // An existing table is reused; the fog bit does not count against flatness.
  entity.TransTable = static_cast<uint8_t*>(XELK_malloc(65536));
  // The marker shows which bytes were written: a flat colour needs one row indexed by background
  // pen, and the other 255 rows must keep 0xAB.
  std::fill_n(entity.TransTable, 65536, 0xAB);
  uint8_t* const existing = entity.TransTable;
  struct Case {
    uint32_t flags, alpha;
  };
  for (const Case& c : {Case{SFTrn, 0}, Case{SFTrn | 0x40, 0}, Case{SFTrn, 255}}) {
    entity.SurfaceFlags = c.flags;
    entity.Color = c.alpha << 24 | rgb;
    ASSERT_EQ(XELK_PrecalcTransLUT(&entity, palette.get()), existing);
    for (uint32_t b = 0; b < 256; ++b) {
      // The top byte of the colour is transparency: 0 shows the entity's own pen over any
      // background, 255 shows the background pen, fitted again.
      EXPECT_EQ(entity.TransTable[b], c.alpha == 0 ? pen : ownPen(b)) << b;
    }
    EXPECT_TRUE(std::all_of(existing + 256, existing + 65536, [](uint8_t e) { return e == 0xAB; }));
  }
}

TEST_F(TransparencyTable, SurfacesBlendTheirPenOverTheBackground) {
  for (uint32_t flags : {SFTrn | SFTxt, SFTrn | SFGur, SFTrn | SFEnv | SFPrs}) {
    entity.SurfaceFlags = flags;
    for (uint32_t alpha : {0u, 255u}) {
      entity.Color = alpha << 24 | 0x123456;
      uint8_t* table = XELK_PrecalcTransLUT(&entity, palette.get());
      ASSERT_NE(table, nullptr);
      for (uint32_t s = 0; s < 256; s += 5) {
        for (uint32_t b = 0; b < 256; b += 3) {
          ASSERT_EQ(at(table, s, b), alpha == 0 ? ownPen(s) : ownPen(b)) << flags;
        }
      }
    }
  }
}

// The exact shares are 99.6 and 50.2. Rounding them would give 100 + 50 = 150, so 149 pins the
// truncation. The flat case reads row 0, the textured one row 200.
TEST_F(TransparencyTable, WeightsAreTruncatedPerGun) {
  entity.SurfaceFlags = SFTrn;
  entity.Color = 0x80C8C8C8;  // 200 at weight 127/255 over the background at 128/255
  XELK_PrecalcTransLUT(&entity, grey.get());
  EXPECT_EQ(entity.TransTable[100], 149);  // 99 + 50
  entity.SurfaceFlags = SFTrn | SFTxt;
  XELK_PrecalcTransLUT(&entity, grey.get());
  EXPECT_EQ(at(entity.TransTable, 200, 100), 149);
}

TEST_F(TransparencyTable, OpaqueEntitiesLoseTheirTable) {
  entity.SurfaceFlags = SFTxt | SFGur;
  entity.TransTable = static_cast<uint8_t*>(XELK_malloc(65536));
  // Without the transparency flag the old table is released and the pointer cleared; the repeated
  // call covers an entity that has none.
  EXPECT_EQ(XELK_PrecalcTransLUT(&entity, palette.get()), nullptr);
  EXPECT_EQ(entity.TransTable, nullptr);
  EXPECT_EQ(XELK_PrecalcTransLUT(&entity, palette.get()), nullptr);
  // Without a palette nothing changes.
  entity.SurfaceFlags = SFTrn;
  EXPECT_EQ(XELK_PrecalcTransLUT(&entity, nullptr), nullptr);
  EXPECT_EQ(entity.TransTable, nullptr);
}

TEST_F(LUTs, ViewMixAndAdditiveTables) {
  uint8_t* mix = XELK_PrecalcMixLUT(grey.get());
  uint8_t* add = XELK_PrecalcAddLUT(grey.get());
  ASSERT_NE(mix, nullptr);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(at(mix, 200, 100), 139);  // (100 × 156 + 200 × 100) >> 8
  EXPECT_EQ(at(mix, 100, 200), 160);
  EXPECT_EQ(at(add, 200, 100), 252);  // 255, fitted
  EXPECT_EQ(at(add, 20, 100), 120);
  // The weights 156 and 100 add up to 256, so mixing a pen with itself loses nothing.
  for (uint32_t p = 0; p < 253; ++p) EXPECT_EQ(at(mix, p, p), p);
  XELK_free(mix);
  XELK_free(add);
  EXPECT_EQ(XELK_PrecalcMixLUT(nullptr), nullptr);
  EXPECT_EQ(XELK_PrecalcAddLUT(nullptr), nullptr);
}

// Rows are shine levels and columns are pens. With offset 10, level 50 lifts pen 100 to 100 + 50 -
// 10 = 140, level 0 takes pen 5 below zero and clamps to 0, and level 255 overshoots to 255,
// fitted as 252.
TEST_F(LUTs, TheShineTableLiftsEveryPenByTheLevelLessTheOffset) {
  ASSERT_EQ(XELK_PrecalcShineLUT(grey.get(), 10), 1u);
  uint8_t* const table = XELK_ShineLUT;
  EXPECT_EQ(at(table, 50, 100), 140);
  EXPECT_EQ(at(table, 0, 5), 0);
  EXPECT_EQ(at(table, 255, 100), 252);
  ASSERT_EQ(XELK_PrecalcShineLUT(grey.get(), 0), 1u);
  EXPECT_EQ(XELK_ShineLUT, table);  // refilled in place
  EXPECT_EQ(at(table, 0, 5), 5);
  EXPECT_EQ(XELK_PrecalcShineLUT(nullptr, 0), 0u);
  XELK_FreeShineLUT();
  EXPECT_EQ(XELK_ShineLUT, nullptr);
  XELK_FreeShineLUT();
}

TEST(ModuleTables, ArcSineEntriesFallFrom196To58) {
  ASSERT_EQ(XELK_PrecalcArcSineTable(), 1u);
  const int32_t* table = XELK_ArcSineTable;
  ASSERT_NE(table, nullptr);
  const int32_t first[] = {196, 196, 195, 194, 193, 193, 192, 191};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(table[k], first[k]) << k;
  EXPECT_EQ(table[127], 128);
  EXPECT_EQ(table[255], 58);
  for (int k = 1; k < 256; ++k) EXPECT_LE(table[k], table[k - 1]) << k;
  // A repeated call succeeds and keeps the same block, so pointers taken earlier stay valid until
  // the free call clears the global.
  EXPECT_EQ(XELK_PrecalcArcSineTable(), 1u);
  EXPECT_EQ(XELK_ArcSineTable, table);
  XELK_FreeArcSineTable();
  EXPECT_EQ(XELK_ArcSineTable, nullptr);
  EXPECT_EQ(XELK_PrecalcPerspectiveTable(), 1u);
  XELK_FreePerspectiveTable();
}

}  // namespace

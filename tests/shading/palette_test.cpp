#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/support/palette_fixture.h"
#include "xelk/entity.h"
#include "xelk/palette.h"
#include "xelk/palette_search.h"
#include "xelk/scene.h"

namespace {

using xelk::test::colorTable;
using xelk::test::cubePalette;
using xelk::test::makePalette;
using xelk::test::nearestPenOf;
using xelk::test::PalettePtr;
using xelk::test::Rgb;
using xelk::test::scatteredPalette;
using xelk::test::Search;
using xelk::test::squaredDistance;

constexpr std::array kSearches = {Search::Exact, Search::Hash, Search::Octree};

uint32_t fit(const PalettePtr& palette, const Rgb& c) {
  return XELK_FastFitBestPen(palette.get(), c.r, c.g, c.b);
}

TEST(PaletteRecord, MadeOnlyFromAColourTable) {
  EXPECT_EQ(XELK_AllocPaletteA(nullptr), nullptr);
  const TagItem nullTable[] = {{XELKT_PaletteColors, 0}, {TAG_DONE, 0}};
  EXPECT_EQ(XELK_AllocPaletteA(nullTable), nullptr);
  XELK_FreePalette(nullptr);
}

TEST(PaletteRecord, CopiesTheTableAndBuildsTheStructuresAskedFor) {
  const std::vector<Rgb> colors = {{1, 2, 3}, {250, 128, 0}, {255, 255, 255}};
  const std::vector<uint32_t> table = colorTable(colors);
  struct Case {
    uintptr_t hash, octree;
    bool hasHash, hasOctree;
  };
  // Boolean tags look at the low 16 bits only.
  const Case cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true},
                        {1, 1, true, true},   {0x10000, 0x20000, false, false}};
  for (const Case& c : cases) {
    const TagItem tags[] = {{XELKT_PaletteColors, reinterpret_cast<uintptr_t>(table.data())},
                            {XELKT_PaletteHash, c.hash},
                            {XELKT_PaletteOctree, c.octree},
                            {TAG_DONE, 0}};
    PalettePtr palette(XELK_AllocPaletteA(tags));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->Hash != nullptr, c.hasHash) << c.hash;
    EXPECT_EQ(palette->Octree != nullptr, c.hasOctree) << c.octree;
    ASSERT_NE(palette->Colors, table.data());
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(palette->Colors[i], table[i]) << i;
    for (size_t p = 0; p < colors.size(); ++p) {
      EXPECT_EQ(palette->Guns[3 * p], colors[p].r);
      EXPECT_EQ(palette->Guns[3 * p + 1], colors[p].g);
      EXPECT_EQ(palette->Guns[3 * p + 2], colors[p].b);
    }
  }
}

TEST(BestPen, TheLastThreePensOfAFullPaletteAreNeverChosen) {
  for (Search search : kSearches) {
    // Pens 253..255 are the only pure primaries: fitting those colours must pick other pens.
    std::vector<Rgb> colors(256, Rgb{128, 128, 128});
    for (int i = 0; i < 253; ++i) colors[i] = {i, i, i};
    colors[253] = {255, 0, 0};
    colors[254] = {0, 255, 0};
    colors[255] = {0, 0, 255};
    const PalettePtr full = makePalette(colors, search);
    for (int pen = 253; pen < 256; ++pen) EXPECT_LT(fit(full, colors[pen]), 253u) << pen;

    colors.resize(253);
    colors[252] = {255, 0, 0};
    const PalettePtr short253 = makePalette(colors, search);
    EXPECT_EQ(fit(short253, {255, 0, 0}), 252u) << static_cast<int>(search);
  }
}

TEST(BestPen, PaletteColoursFitTheirOwnPenAndDuplicatesFollowEachSearchsRule) {
  const std::vector<Rgb> colors = scatteredPalette();
  struct Case {
    Search search;
    uint32_t duplicateWinner;  // of pens 10 and 20 holding the same colour
  };
  const Case cases[] = {{Search::Exact, 10}, {Search::Hash, 10}, {Search::Octree, 20}};
  for (const Case& c : cases) {
    std::vector<Rgb> withDuplicate = colors;
    withDuplicate[20] = withDuplicate[10];
    const PalettePtr palette = makePalette(withDuplicate, c.search);
    for (uint32_t pen = 0; pen < 253; ++pen) {
      if (pen == 10 || pen == 20) continue;
      // The scattered palette has no other equal colours among its fitting pens.
      EXPECT_EQ(fit(palette, withDuplicate[pen]), pen) << static_cast<int>(c.search);
    }
    EXPECT_EQ(fit(palette, withDuplicate[10]), c.duplicateWinner) << static_cast<int>(c.search);
  }
}

TEST(BestPenHash, BucketsHoldThePensOfTheFinestNonEmptyCell) {
  // Keys 0x111, 0x311 and 0xFFF.
  const std::vector<uint32_t> table = colorTable({{0x10, 0x10, 0x10}, {0x30, 0x10, 0x10},
                                                  {0xF0, 0xF0, 0xF0}});
  HashTable* hash = XELK_CreateHashTable(table.data());
  ASSERT_NE(hash, nullptr);
  struct Case {
    uint32_t key;
    std::vector<uint8_t> pens;  // empty: no bucket
  };
  const Case cases[] = {
      {0x111, {0}},     // the pen's own key
      {0x011, {0}},     // level 1: 0x000 holds pen 0 only
      {0x211, {1}},     // level 1: 0x200
      {0x100, {0}},     // level 1: 0x000 again
      {0x022, {0, 1}},  // level 2: 0x000 holds both dark pens
      {0x888, {2}},     // level 3 only
      {0x080, {}},      // empty at every level
      {0x800, {}},
  };
  for (const Case& c : cases) {
    const uint8_t* list = hash->Lists[c.key];
    if (c.pens.empty()) {
      EXPECT_EQ(list, nullptr) << std::hex << c.key;
      continue;
    }
    ASSERT_NE(list, nullptr) << std::hex << c.key;
    ASSERT_EQ(list[0] + 1u, c.pens.size()) << std::hex << c.key;
    for (size_t i = 0; i < c.pens.size(); ++i) EXPECT_EQ(list[1 + i], c.pens[i]);
  }
  const uint8_t* all = hash->Lists[HashTable::AllPens];
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all[0], 2);
  EXPECT_EQ(all[1], 0);
  EXPECT_EQ(all[2], 1);
  EXPECT_EQ(all[3], 2);
  XELK_FreeHashTable(hash);
}

TEST(BestPenHash, KeysWithoutAnyCellFallBackToTheTrueNearestPen) {
  // Every pen has all three top bits set, so any colour with a gun below 128 has no cell.
  std::vector<Rgb> colors;
  for (int i = 0; i < 40; ++i) colors.push_back({128 + 3 * i, 255 - 2 * i, 128 + (i * 37) % 128});
  const PalettePtr palette = makePalette(colors, Search::Hash);
  ASSERT_EQ(palette->Hash->Lists[0], nullptr);
  ASSERT_NE(palette->Hash->Lists[HashTable::AllPens], nullptr);
  for (int32_t v = 0; v < 128; v += 9) {
    for (const Rgb c : {Rgb{v, 200, 200}, Rgb{200, v, 200}, Rgb{200, 200, v}, Rgb{v, v, v}}) {
      EXPECT_EQ(fit(palette, c), nearestPenOf(colors, 40, c)) << c.r << ',' << c.g << ',' << c.b;
    }
  }
}

TEST(BestPenHash, PensInEveryCoarseCellLeaveNoKeyToTheAllPensList) {
  // One pen in each of the eight cells of the coarsest level.
  std::vector<Rgb> colors;
  for (int32_t corner = 0; corner < 8; ++corner) {
    colors.push_back({corner & 4 ? 200 : 20, corner & 2 ? 200 : 20, corner & 1 ? 200 : 20});
  }
  const PalettePtr palette = makePalette(colors, Search::Hash);
  EXPECT_EQ(palette->Hash->Lists[HashTable::AllPens], nullptr);
  for (uint32_t key = 0; key < 4096; ++key) EXPECT_NE(palette->Hash->Lists[key], nullptr) << key;
}

TEST(BestPenOctree, EmptySlotsFollowTheFillOrderNotTheDistance) {
  // Green (pen 0) sits under root slot 2, magenta (pen 1) under slot 5.
  const PalettePtr palette = makePalette({{0, 255, 0}, {255, 0, 255}}, Search::Octree);
  struct Case {
    Rgb color;
    uint32_t pen;
  };
  const Case cases[] = {
      {{0, 255, 0}, 0},
      {{255, 0, 255}, 1},
      {{0, 0, 0}, 0},        // slot 0: 1 is empty, then 2
      {{0, 0, 255}, 0},      // slot 1 tries slot 0 first, already filled: nearer magenta loses
      {{255, 255, 255}, 0},  // slot 7 tries slot 3, filled from slot 1
      {{255, 0, 0}, 0},      // slot 4 tries slot 0
      {{200, 50, 200}, 1},   // slot 5, then magenta's own slot 5, then its slot 2 filled from 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit(palette, c.color), c.pen) << c.color.r << ',' << c.color.g << ',' << c.color.b;
    EXPECT_EQ(XELK_FFBPOctree(palette->Octree, c.color.r, c.color.g, c.color.b), c.pen);
  }
}

TEST(BestPenOctree, CompletedNodesHaveNoEmptySlotsAndOwnOnlyWhatTheyMade) {
  const std::vector<uint32_t> table = colorTable(scatteredPalette());
  OctreeNode* root = XELK_CreateOctree(table.data());
  ASSERT_NE(root, nullptr);
  // Walk the owned tree: every non-leaf node's slots are all set; owned children are distinct.
  std::vector<const OctreeNode*> pending = {root};
  int leaves = 0;
  while (!pending.empty()) {
    const OctreeNode* node = pending.back();
    pending.pop_back();
    if (node->NodeFlags & OctreeLeaf) {
      ++leaves;
      continue;
    }
    for (int i = 0; i < 8; ++i) {
      ASSERT_NE(node->Child[i], nullptr);
      if (node->NodeFlags & (1u << i)) pending.push_back(node->Child[i]);
    }
  }
  EXPECT_EQ(leaves, 253);  // the scattered palette's fitting pens are all different colours
  XELK_FreeOctree(root);
}

TEST(BestPen, PalettesWithoutColoursAnswerPenZero) {
  for (Search search : kSearches) {
    const PalettePtr palette = makePalette({}, search);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->Hash, nullptr);
    EXPECT_EQ(palette->Octree, nullptr);
    EXPECT_EQ(fit(palette, {10, 20, 30}), 0u);
  }
}

// ctest runs every case in a process of its own, so here the squares table was never built by a
// call: fitting must not depend on that call having been made.
TEST(BestPen, WorksBeforeTheSquaresTableIsBuiltByItsCall) {
  const std::vector<uint32_t> table = colorTable({{0, 0, 0}, {200, 100, 50}});
  const TagItem tags[] = {{XELKT_PaletteColors, reinterpret_cast<uintptr_t>(table.data())},
                          {XELKT_PaletteHash, 1},
                          {TAG_DONE, 0}};
  PalettePtr palette(XELK_AllocPaletteA(tags));
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(XELK_FastFitBestPen(palette.get(), 190, 110, 40), 1u);
}

TEST(BestPen, GunsBeyondEightBitsUseTheirLowByteAndStayInsideTheStructures) {
  const std::vector<Rgb> colors = {{0, 0, 0}, {200, 100, 50}, {255, 255, 255}};
  for (Search search : kSearches) {
    const PalettePtr palette = makePalette(colors, search);
    EXPECT_EQ(XELK_FastFitBestPen(palette.get(), 0x100 + 200, -156, 0x7FFFFF00 + 50), 1u);
  }
}

// Fitting over a grid of colours (every 8th value of each gun): the exact search finds the
// nearest pen, and neither structure ever finds a pen nearer than that.
TEST(BestPen, StructuresNeverBeatTheExactSearchWhichFindsTheNearestPen) {
  for (const std::vector<Rgb>& colors : {cubePalette(), scatteredPalette()}) {
    const PalettePtr exact = makePalette(colors, Search::Exact);
    const PalettePtr hash = makePalette(colors, Search::Hash);
    const PalettePtr octree = makePalette(colors, Search::Octree);
    for (int32_t r = 0; r < 256; r += 8) {
      for (int32_t g = 0; g < 256; g += 8) {
        for (int32_t b = 0; b < 256; b += 8) {
          const Rgb c{r, g, b};
          const uint32_t best = fit(exact, c);
          ASSERT_EQ(best, nearestPenOf(colors, 253, c));
          const uint32_t bestDistance = squaredDistance(colors[best], c);
          ASSERT_GE(squaredDistance(colors[fit(hash, c)], c), bestDistance);
          ASSERT_GE(squaredDistance(colors[fit(octree, c)], c), bestDistance);
          ASSERT_LT(fit(hash, c), 253u);
          ASSERT_LT(fit(octree, c), 253u);
        }
      }
    }
  }
}

TEST(ColorIndex, ObjectAndBackgroundPensComeFromTheirColours) {
  const std::vector<Rgb> colors = scatteredPalette();
  const PalettePtr palette = makePalette(colors, Search::Hash);
  ObjectEntity object{};
  // The transparency byte takes no part.
  object.Color = 0xFF000000u | static_cast<uint32_t>(colors[7].r << 16 | colors[7].g << 8 |
                                                     colors[7].b);
  XELK_UpdateObjectColorIndex(&object, palette.get());
  EXPECT_EQ(object.ColorPen, 7u);
  Scene scene{};
  scene.BackColor = static_cast<uint32_t>(colors[9].r << 16 | colors[9].g << 8 | colors[9].b);
  XELK_UpdateBackColorIndex(&scene, palette.get());
  EXPECT_EQ(scene.BackPen, 9u);
}

}  // namespace

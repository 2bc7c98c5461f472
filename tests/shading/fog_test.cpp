/*
 * Checks the two tables behind a scene's fog: a depth table that turns a distance into a level
 * from 0 to 255, and a tint lookup table for the fog colour. The tests pass tag lists to
 * XELK_SetFogAttrsA, which stores the attributes, builds or frees the tables and returns how many
 * tags it took, and they read attributes back through XELK_GetFogAttrsA. The tint table lives in
 * the scene's list of lookup tables and is counted by use, so other callers can share it. Mode 0
 * frees both tables, which is also how the scenes made on the stack clean up.
 */
#include "xelk/fog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/counting_heap.h"
#include "tests/support/palette_fixture.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace {

using xelk::test::cubePalette;
using xelk::test::makePalette;
using xelk::test::PalettePtr;
using xelk::test::Search;

// Appends the terminator, so callers list just the tags they mean. The vector is a temporary that
// lives until the end of the full expression, which is why tags(...).data() can be passed straight
// into a call but must not be stored.
std::vector<TagItem> tags(std::vector<TagItem> items) {
  items.push_back({TAG_DONE, 0});
  return items;
}

// The tag carries a bare address and takes no ownership, so the palette must outlive the call it
// is passed to.
TagItem paletteTag(const PalettePtr& palette) {
  return {XELKT_FogPalette, reinterpret_cast<uintptr_t>(palette.get())};
}

// A scene record with fog tables the test frees itself.
struct FogScene : Scene {
  // Scene{} zeroes the record, so the tests start with no tables, no flags and both distances at
  // 0.
  FogScene() : Scene{} {}
  // Switching the mode off frees both tables but not the record, which is on the stack and so
  // cannot go through XELK_FreeScene.
  ~FogScene() { XELK_SetFogAttrsA(this, tags({{XELKT_FogMode, FogOff}}).data()); }
};

class Fog : public ::testing::Test {
 protected:
  PalettePtr palette = makePalette(cubePalette(), Search::Octree);
};

TEST_F(Fog, DepthTableHoldsZeroBeforeTheMinimumARampBetweenAnd255BeyondTheMaximum) {
  struct Case {
    const char* what;
    int32_t min, max;
    uint32_t mode;
    std::vector<std::pair<uint32_t, uint8_t>> entries;  // depth, level
  };
  // The linear levels agree with (depth - min) * 255 / (max - min + 1), truncated. For 100 to 355
  // the divisor is 256, so depth 102 gives 1.99 and level 1, and depth 355 gives 254.004 and level
  // 254; 255 is left to depths beyond the maximum. For the extreme distances the divisor is 2^32,
  // which a 32-bit word would hold as 0.
  const std::vector<Case> cases = {
      {"100 to 355",
       100,
       355,
       1,
       {{0, 0},
        {99, 0},
        {100, 0},
        {101, 0},
        {102, 1},
        {228, 127},
        {355, 254},
        {356, 255},
        {32767, 255}}},
      {"the whole table", 0, 32767, 1, {{0, 0}, {129, 1}, {32767, 254}}},
      {"minimum below zero", -256, 255, 1, {{0, 127}, {255, 254}, {256, 255}}},
      {"maximum beyond the table", 32000, 100000, 1, {{31999, 0}, {32000, 0}, {32767, 2}}},
      {"maximum below zero", -100, -50, 1, {{0, 255}, {32767, 255}}},
      {"maximum below the minimum: the 255s go last",
       300,
       100,
       1,
       {{100, 0}, {101, 255}, {299, 255}, {300, 255}}},
      {"extreme distances neither wrap nor divide by zero",
       INT32_MIN,
       INT32_MAX,
       1,
       {{0, 127}, {32767, 127}}},
      {"minimum beyond the table", 40000, 50000, 1, {{0, 0}, {32767, 0}}},
      {"mode 2 leaves the entries between", 100, 355, 2, {{99, 0}, {100, 0}, {355, 0}, {356, 255}}},
      {"mode 5 keeps its two low bits: linear", 100, 355, 5, {{355, 254}, {356, 255}}},
  };
  for (const Case& c : cases) {
    FogScene scene;
    // Tag data is unsigned, so negative distances travel as their two's complement bits: -256 is
    // passed as 0xFFFFFF00 and must be read back as signed.
    const auto min = static_cast<uint32_t>(c.min);
    const auto max = static_cast<uint32_t>(c.max);
    // The expected count is 4 because the palette tag counts too, while the terminator does not.
    ASSERT_EQ(XELK_SetFogAttrsA(&scene, tags({{XELKT_FogMinDistance, min},
                                              {XELKT_FogMaxDistance, max},
                                              {XELKT_FogMode, c.mode},
                                              paletteTag(palette)})
                                            .data()),
              4u)
        << c.what;
    ASSERT_NE(scene.FogIndexTable, nullptr) << c.what;
    for (const auto& [depth, level] : c.entries) {
      EXPECT_EQ(scene.FogIndexTable[depth], level) << c.what << ", depth " << depth;
    }
  }
}

TEST_F(Fog, ModesWithoutARampKeepTheEntriesBetweenFromAnEarlierTable) {
  FogScene scene;
  ASSERT_EQ(XELK_SetFogAttrsA(&scene, tags({{XELKT_FogMinDistance, 100},
                                            {XELKT_FogMaxDistance, 355},
                                            {XELKT_FogMode, 1},
                                            paletteTag(palette)})
                                          .data()),
            4u);
  uint8_t* table = scene.FogIndexTable;
  // No palette is passed here, yet both tags are taken: the tint table from the first call stays
  // usable, as neither tag changes its colour or levels.
  ASSERT_EQ(
      XELK_SetFogAttrsA(&scene, tags({{XELKT_FogMode, 3}, {XELKT_FogMaxDistance, 300}}).data()),
      2u);
  EXPECT_EQ(scene.FogIndexTable, table);
  EXPECT_EQ(table[228], 127);  // from the linear ramp before
  // Also left from the first ramp: 200 * 255 / 256 = 199.2. Depth 301 lies beyond the new maximum
  // and is rewritten to 255, although the old ramp had 200 there.
  EXPECT_EQ(table[300], 199);
  EXPECT_EQ(table[301], 255);
  // A tag with a null destination still counts as answered, and nothing is written for it.
  EXPECT_EQ(XELK_GetFogAttrsA(&scene, tags({{XELKT_FogMode, 0}}).data()), 1u);
}

TEST_F(Fog, TintTableIsTheScenesSharedTableOfTheFogColourAndLevels) {
  FogScene scene;
  ASSERT_EQ(XELK_SetFogAttrsA(&scene, tags({{XELKT_FogMode, 1},
                                            {XELKT_FogMaxDistance, 1000},
                                            {XELKT_FogColor, 0x8090A0},
                                            {XELKT_FogMinLevel, 0x2000},
                                            {XELKT_FogMaxLevel, 0xE000},
                                            paletteTag(palette)})
                                          .data()),
            6u);
  LUT* fog = scene.FogLUT;
  ASSERT_NE(fog, nullptr);
  EXPECT_EQ(fog->Type, uint32_t{LUTTint});
  EXPECT_EQ(fog->Level, 0x2000);
  EXPECT_EQ(fog->LevelEnd, 0xE000);
  EXPECT_EQ(fog->TintColor, 0x8090A0u);
  // The scene's list was empty before, so the fog table is now its head, where later requests can
  // find it.
  EXPECT_EQ(scene.LUTs, fog);

  // The same request from elsewhere (a glow table, say) shares it.
  const std::vector<TagItem> same =
      tags({{XELKT_LUTType, LUTTint},
            {XELKT_LUTLevel, 0x2000},
            {XELKT_LUTLevelEnd, 0xE000},
            {XELKT_LUTColor, 0x8090A0},
            {XELKT_LUTScene, reinterpret_cast<uintptr_t>(&scene)},
            {XELKT_LUTPalette, reinterpret_cast<uintptr_t>(palette.get())}});
  LUT* glow = XELK_AllocLUTA(same.data());
  EXPECT_EQ(glow, fog);
  // One use belongs to the scene's fog and one to this test, which has to give its own back at the
  // end.
  EXPECT_EQ(fog->UseCount, 2);

  // A new colour rebuilds the tint table only: the depth table keeps a mark made in it.
  scene.FogIndexTable[5] = 77;
  EXPECT_EQ(
      XELK_SetFogAttrsA(&scene, tags({{XELKT_FogColor, 0x102030}, paletteTag(palette)}).data()),
      2u);
  EXPECT_EQ(scene.FogIndexTable[5], 77);
  ASSERT_NE(scene.FogLUT, nullptr);
  EXPECT_NE(scene.FogLUT, glow);
  EXPECT_EQ(scene.FogLUT->TintColor, 0x102030u);
  // Fog gave up its use of the old table when the colour changed. The table survives because the
  // test still holds the other one.
  EXPECT_EQ(glow->UseCount, 1);

  // Without a palette only an equal table in the scene's list can serve.
  EXPECT_EQ(XELK_SetFogAttrsA(&scene, tags({{XELKT_FogColor, 0x8090A0}}).data()), 1u);
  EXPECT_EQ(scene.FogLUT, glow);
  // No table in the list has this colour and there is no palette to build one from, so the call
  // returns 0 and fog drops its table. The colour is stored all the same, as the query below
  // shows.
  EXPECT_EQ(XELK_SetFogAttrsA(&scene, tags({{XELKT_FogColor, 0x00FF00}}).data()), 0u);
  EXPECT_EQ(scene.FogLUT, nullptr);
  uint32_t color = 0;
  XELK_GetFogAttrsA(&scene, tags({{XELKT_FogColor, reinterpret_cast<uintptr_t>(&color)}}).data());
  EXPECT_EQ(color, 0x00FF00u);
  // Fog on without a table builds one at the next call that brings the palette.
  EXPECT_EQ(XELK_SetFogAttrsA(&scene, tags({paletteTag(palette)}).data()), 1u);
  ASSERT_NE(scene.FogLUT, nullptr);
  EXPECT_EQ(scene.FogLUT->TintColor, 0x00FF00u);

  const TagItem fromScene[] = {{XELKT_LUTFreeScene, reinterpret_cast<uintptr_t>(&scene)},
                               {TAG_DONE, 0}};
  // Gives back the use taken by XELK_AllocLUTA while the scene still exists, since the tag names
  // the scene whose list holds the table.
  XELK_FreeLUTA(glow, fromScene);
}

TEST_F(Fog, ModeZeroFreesBothTablesAndKeepsTheAttributes) {
  FogScene scene;
  XELK_SetFogAttrsA(&scene, tags({{XELKT_FogMode, 1},
                                  {XELKT_FogMinDistance, 10},
                                  {XELKT_FogMaxDistance, 20},
                                  {XELKT_FogColor, 0x123456},
                                  {XELKT_FogMinLevel, 0x100},
                                  {XELKT_FogMaxLevel, 0x8000},
                                  paletteTag(palette)})
                                .data());
  ASSERT_NE(scene.FogIndexTable, nullptr);
  ASSERT_NE(scene.FogLUT, nullptr);
  EXPECT_EQ(XELK_SetFogAttrsA(&scene, tags({{XELKT_FogMode, 4}}).data()), 1u);  // 4 & 3 = 0
  EXPECT_EQ(scene.FogIndexTable, nullptr);
  EXPECT_EQ(scene.FogLUT, nullptr);
  EXPECT_EQ(scene.LUTs, nullptr);

  // Filled with ones so that a tag that writes nothing cannot pass for an answer, above all for
  // the mode, whose expected value is 0.
  uint32_t values[6] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
  const auto at = [&values](int i) { return reinterpret_cast<uintptr_t>(&values[i]); };
  EXPECT_EQ(XELK_GetFogAttrsA(&scene, tags({{XELKT_FogColor, at(0)},
                                            {XELKT_FogMinDistance, at(1)},
                                            {XELKT_FogMaxDistance, at(2)},
                                            {XELKT_FogMinLevel, at(3)},
                                            {XELKT_FogMaxLevel, at(4)},
                                            {XELKT_FogMode, at(5)}})
                                          .data()),
            6u);
  EXPECT_EQ(std::vector<uint32_t>(values, values + 6),
            (std::vector<uint32_t>{0x123456, 10, 20, 0x100, 0x8000, 0}));
}

TEST_F(Fog, TagsAreCountedOnceAndFlagsAnsweredAs16BitWords) {
  FogScene scene;
  scene.Flags = 0x00000F00;  // a background type that the fog tags must not touch
  // The flags are set by the whole word; the palette counts when set, not when asked.
  EXPECT_EQ(XELK_SetFogAttrsA(&scene, tags({{XELKT_FogFlagA, 0x10000},
                                            {XELKT_FogFlagB, 0},
                                            {XELKT_FogFlagA, 0},
                                            {0x803D0609, 1},
                                            {XELKT_FogMode, 6},
                                            paletteTag(palette)})
                                          .data()),
            4u);
  EXPECT_EQ(scene.Flags, 0x00012F00u);

  // Each answer goes to an even slot and the odd slots act as guards: a 32-bit write would
  // overwrite the 0xAAAA next to it.
  uint16_t flags[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
  uint32_t mode = 0;
  EXPECT_EQ(
      XELK_GetFogAttrsA(&scene, tags({{XELKT_FogFlagA, reinterpret_cast<uintptr_t>(&flags[0])},
                                      {XELKT_FogFlagB, reinterpret_cast<uintptr_t>(&flags[2])},
                                      {XELKT_FogMode, reinterpret_cast<uintptr_t>(&mode)},
                                      paletteTag(palette)})
                                    .data()),
      3u);
  EXPECT_EQ(std::vector<uint16_t>(flags, flags + 4), (std::vector<uint16_t>{1, 0xAAAA, 0, 0xAAAA}));
  EXPECT_EQ(mode, 2u);

  // A null scene takes no tags, so both calls return 0.
  EXPECT_EQ(XELK_SetFogAttrsA(nullptr, tags({{XELKT_FogMode, 1}}).data()), 0u);
  EXPECT_EQ(XELK_GetFogAttrsA(nullptr,
                              tags({{XELKT_FogMode, reinterpret_cast<uintptr_t>(&mode)}}).data()),
            0u);
}

// Both tables are the scene's: freeing it leaves nothing behind.
TEST_F(Fog, AFreedSceneTakesBothTablesWithIt) {
  // Must exist before the scene is allocated, or the scene's blocks would go uncounted. The record
  // comes from XELK_calloc because XELK_FreeScene frees the record as well as its tables.
  CountingHeap heap;
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  ASSERT_EQ(
      XELK_SetFogAttrsA(
          scene,
          tags({{XELKT_FogMode, 1}, {XELKT_FogMaxDistance, 500}, paletteTag(palette)}).data()),
      3u);
  ASSERT_NE(scene->FogIndexTable, nullptr);
  ASSERT_NE(scene->FogLUT, nullptr);
  XELK_FreeScene(scene);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

}  // namespace

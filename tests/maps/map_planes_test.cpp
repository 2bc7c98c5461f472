// Alpha planes and mip levels added to loaded maps, by tag or afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/maps/map_test_support.h"
#include "toolkit/ilbm_writer.h"
#include "xelk/color_model.h"
#include "xelk/map.h"

namespace {

using ilbm::Picture;
using maptest::loadFromMemory;
using maptest::MapPtr;

// Builds small pictures and raw blocks in memory, loads them, and compares the alpha planes and
// mip levels that result with values worked out by hand. Rgb5 holds the 5-bit channels in which
// colours are stated: trueColour turns them into a picture to load, texelOf into the texel
// expected back. The colour model is global and decides a map's texel format at load time, so each
// test sets it first. Alpha planes and RGB15 levels end in an extra row that repeats row 0, which
// is why sizes and offsets count height + 1 rows.
struct Rgb5 {
  uint32_t red, green, blue;
};

// Channels must stay within 0 to 31, or they spill into their neighbour. (2, 3, 4) packs to 2048 +
// 96 + 4 = 2148, with the top bit clear.
uint16_t texelOf(Rgb5 c) { return static_cast<uint16_t>(c.red << 10 | c.green << 5 | c.blue); }

// A 24-plane picture whose RGB15 texels have the given 5-bit channels.
ilbm::Bytes trueColour(uint32_t width, uint32_t height, const std::vector<Rgb5>& texels) {
  Picture picture{width, height, 24, {}, 0, ilbm::ByteRun1};
  // Each channel gets different low bits, which the load has to drop: red 1 becomes 8 | 7 = 15,
  // and 15 >> 3 is 1 again.
  for (const Rgb5& c : texels)
    picture.pixels.push_back(ilbm::rgbBits(c.red << 3 | 7, c.green << 3 | 5, c.blue << 3 | 3));
  return ilbm::file(picture);
}

// Only for maps made in RGB15, as CLUT8 texels are single bytes. Fetch the pointer again after
// adding mip levels, which may replace Pixels.
const uint16_t* texels(const Map& map) { return static_cast<const uint16_t*>(map.Pixels); }

TEST(AlphaPlane, Rgb15AlphaIsTheMeanOfTheChannelsAndClut8AlphaIsZero) {
  XELK_SetRenderColorModel(XELK_RGB15);
  const std::vector<Rgb5> colours = {{31, 0, 0}, {31, 31, 31}, {1, 2, 3}, {0, 0, 0}, {0, 0, 1}, {30, 29, 31}};
  // The mean is scaled to eight bits and rounded down: 31 * 8 / 3 gives 82, 93 * 8 / 3 gives 248,
  // and a lone blue of 1 gives 8 / 3, so 2.
  const uint8_t expected[] = {82, 248, 16, 0, 2, 240};
  auto map = loadFromMemory(trueColour(3, 2, colours), {{XELKT_MapAlpha, 1}});
  ASSERT_TRUE(map);
  ASSERT_NE(map->Alpha8, nullptr);
  EXPECT_EQ(map->Flags & MFAlpha, MFAlpha);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(map->Alpha8[i], expected[i]) << i;
  for (size_t x = 0; x < 3; ++x) EXPECT_EQ(map->Alpha8[6 + x], expected[x]) << "extra row " << x;
  // Asking again makes a new plane in place of the old one.
  const uint8_t* again = XELK_AddAlpha8ToMap(map.get());
  ASSERT_EQ(again, map->Alpha8);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(again[i], expected[i]) << "again, " << i;

  // A map keeps its texel format: made in CLUT8, its alpha stays zero in any model.
  XELK_SetRenderColorModel(XELK_CLUT8);
  auto pens = loadFromMemory(ilbm::file(Picture{3, 2, 8, {9, 200, 255, 1, 2, 3}}));
  ASSERT_TRUE(pens);
  XELK_SetRenderColorModel(XELK_RGB15);
  ASSERT_NE(XELK_AddAlpha8ToMap(pens.get()), nullptr);
  // Nine bytes are two rows of three and the extra row.
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(pens->Alpha8[i], 0) << i;
  EXPECT_EQ(XELK_AddAlpha8ToMap(nullptr), nullptr);
}

TEST(AlphaPlane, ARawMapIsReadOnlyInItsOwnRows) {
  XELK_SetRenderColorModel(XELK_RGB15);
  // With no row 256 in the block, the plane's extra row has to come from row 0; reading on for it
  // would leave the allocation.
  auto* block = static_cast<uint16_t*>(XELK_malloc(256 * 256 * 2));  // exactly 256 rows
  for (size_t i = 0; i < 256 * 256; ++i) block[i] = texelOf({31, 31, 31});
  // Only the first texel differs from white, so its alpha of 3 * 8 / 3 = 8 shows where row 0 is
  // repeated.
  block[0] = texelOf({3, 0, 0});
  const TagItem tags[] = {{XELKT_MapMemory, reinterpret_cast<uintptr_t>(block)},
                          {XELKT_MapAlpha, 1},
                          {TAG_DONE, 0}};
  MapPtr map(XELK_LoadMapA(tags));
  ASSERT_TRUE(map);
  // The same pointer proves that the block was taken raw and not copied.
  ASSERT_EQ(map->Pixels, block);
  EXPECT_EQ(map->Alpha8[0], 8);
  EXPECT_EQ(map->Alpha8[256 * 256 - 1], 248);
  EXPECT_EQ(map->Alpha8[256 * 256], 8) << "the extra row repeats row 0";
}

TEST(MipLevels, BoxFilterRoundsEachChannelOnItsOwn) {
  XELK_SetRenderColorModel(XELK_RGB15);
  const Rgb5 o{0, 0, 0}, w{31, 31, 31}, p{2, 3, 4};
  // Level 0, 4 x 4; the 2 x 2 blocks give level 1 (1,0,0) (8,8,8) (2,3,4) (15,15,15).
  const std::vector<Rgb5> level0 = {{1, 0, 0}, {1, 0, 0}, {31, 0, 0}, {0, 31, 0},
                                    {1, 0, 0}, o,         {0, 0, 31}, o,
                                    p,         p,         o,          o,
                                    p,         p,         w,          w};
  auto map = loadFromMemory(trueColour(4, 4, level0));
  ASSERT_TRUE(map);
  void* pixels = XELK_AddMipToMap(map.get(), 65535);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels, map->Pixels);
  EXPECT_EQ(map->MipLevels, 2u);
  EXPECT_EQ(map->Flags & MFMip, MFMip);
  ASSERT_NE(map->MipTable, nullptr);
  const uint16_t* all = texels(*map);
  EXPECT_EQ(map->MipTable[0], all);
  // Offsets count texels: level 0 takes 4 * 5 = 20 with its extra row, level 1 takes 2 * 3 = 6, so
  // level 2 starts at 26.
  EXPECT_EQ(map->MipTable[1], all + 4 * 5);
  EXPECT_EQ(map->MipTable[2], all + 4 * 5 + 2 * 3);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(all[i], texelOf(level0[i])) << "level 0, " << i;
  // Each channel is (sum of four + 1) >> 2. The last block sums to 62 and gives 63 >> 2 = 15, so
  // an exact half goes down; adding 2 would give 16.
  const uint16_t level1[] = {texelOf({1, 0, 0}), texelOf({8, 8, 8}), texelOf(p), texelOf({15, 15, 15})};
  const auto* mip1 = static_cast<const uint16_t*>(map->MipTable[1]);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(mip1[i], level1[i]) << "level 1, " << i;
  const auto* mip2 = static_cast<const uint16_t*>(map->MipTable[2]);
  // Made from level 1, not level 0: red 1 + 8 + 2 + 15 = 26 gives 6, green is also 26, and blue 27
  // gives 28 >> 2 = 7.
  EXPECT_EQ(mip2[0], texelOf({6, 6, 7}));
  // Every level's extra row repeats its row 0.
  for (size_t x = 0; x < 4; ++x) EXPECT_EQ(all[16 + x], all[x]);
  for (size_t x = 0; x < 2; ++x) EXPECT_EQ(mip1[4 + x], mip1[x]);
  EXPECT_EQ(mip2[1], mip2[0]);
}

TEST(MipLevels, LevelCountFollowsTheShorterSideAndTheLimit) {
  XELK_SetRenderColorModel(XELK_RGB15);
  // A 256 x 128 checkerboard of two colours: every level below 0 is their mean.
  const Rgb5 a{31, 4, 0}, b{0, 9, 30};
  std::vector<Rgb5> board;
  for (uint32_t y = 0; y < 128; ++y)
    for (uint32_t x = 0; x < 256; ++x) board.push_back((x + y) % 2 ? b : a);
  // Any 2 x 2 block holds two of each colour, so the mean is (15, 6, 15). Averaging four equal
  // texels returns the same value, for example (60 + 1) >> 2 = 15, so it holds at every lower
  // level.
  const uint16_t mean = texelOf({(62 + 1) >> 2, (26 + 1) >> 2, (60 + 1) >> 2});
  const ilbm::Bytes picture = trueColour(256, 128, board);
  // The shorter side of 128 halves seven times, ending at 2 x 1. A smaller limit wins, and a limit
  // of 0 still leaves a table whose entry 0 is the texels.
  const struct {
    uint32_t most, levels;
  } cases[] = {{65535, 7}, {7, 7}, {3, 3}, {0, 0}};
  for (const auto& c : cases) {
    auto map = loadFromMemory(picture, {{XELKT_MapMip, 1}, {XELKT_MapMipLevels, c.most}});
    ASSERT_TRUE(map);
    ASSERT_EQ(map->MipLevels, c.levels) << "most " << c.most;
    size_t offset = 0;
    for (uint32_t k = 0; k <= c.levels; ++k) {
      const uint32_t width = 256 >> k, height = 128 >> k;
      ASSERT_EQ(map->MipTable[k], texels(*map) + offset) << "level " << k;
      const auto* level = static_cast<const uint16_t*>(map->MipTable[k]);
      // Level 0 is the checkerboard itself, so its texels are skipped; for the others the count
      // includes the extra row.
      for (size_t i = 0; k > 0 && i < size_t{width} * (height + 1); ++i)
        ASSERT_EQ(level[i], mean) << "level " << k << ", texel " << i;
      offset += size_t{width} * (height + 1);
    }
  }
}

TEST(MipLevels, OnlyPowerOfTwoMapsAndOnlyRgb15MapsGetLevels) {
  XELK_SetRenderColorModel(XELK_RGB15);
  // Starts at a value that is neither success nor failure, so the check below needs the load to
  // write it.
  int32_t error = 1;
  auto odd = loadFromMemory(trueColour(3, 4, std::vector<Rgb5>(12, {1, 2, 3})), {{XELKT_MapMip, 1}}, &error);
  ASSERT_TRUE(odd) << "a failed mip request still returns the map";
  EXPECT_EQ(error, -1);
  EXPECT_EQ(odd->Flags & MFMip, 0u);
  EXPECT_EQ(odd->MipTable, nullptr);
  EXPECT_EQ(XELK_AddMipToMap(nullptr, 4), nullptr);

  XELK_SetRenderColorModel(XELK_CLUT8);
  auto pens = loadFromMemory(ilbm::file(Picture{8, 2, 8, std::vector<uint32_t>(16, 5)}), {}, &error);
  ASSERT_TRUE(pens);
  void* before = pens->Pixels;
  // A CLUT8 map keeps its texels and gets no table, yet its flag is set and its count is 1, from
  // the shorter side of 2.
  EXPECT_EQ(XELK_AddMipToMap(pens.get(), 65535), before);
  EXPECT_EQ(pens->Pixels, before);
  EXPECT_EQ(pens->MipLevels, 1u);
  EXPECT_EQ(pens->Flags & MFMip, MFMip);
  EXPECT_EQ(pens->MipTable, nullptr);
}

TEST(MipLevels, RawMapsAndRepeatedRequestsRebuildFromLevel0) {
  XELK_SetRenderColorModel(XELK_RGB15);
  auto* block = static_cast<uint16_t*>(XELK_malloc(256 * 256 * 2));  // no extra row
  // The mask keeps bit 15 clear, so values run from 0 to 32767 twice over the block.
  for (size_t i = 0; i < 256 * 256; ++i) block[i] = static_cast<uint16_t>(i & 0x7FFF);
  const TagItem tags[] = {{XELKT_MapMemory, reinterpret_cast<uintptr_t>(block)}, {TAG_DONE, 0}};
  MapPtr map(XELK_LoadMapA(tags));
  ASSERT_TRUE(map);
  ASSERT_NE(XELK_AddMipToMap(map.get(), 2), nullptr);
  EXPECT_EQ(map->MipLevels, 2u);
  const uint16_t* all = texels(*map);
  EXPECT_EQ(all[256 * 256 + 5], all[5]) << "level 0 gained its extra row";
  // Kept as a value, since the next call may replace the buffer it is read from.
  const uint16_t level2First = static_cast<const uint16_t*>(map->MipTable[2])[0];

  ASSERT_NE(XELK_AddMipToMap(map.get(), 8), nullptr);
  EXPECT_EQ(map->MipLevels, 8u);
  all = texels(*map);
  for (size_t i = 0; i < 256 * 256; ++i) ASSERT_EQ(all[i], i & 0x7FFF) << i;
  EXPECT_EQ(static_cast<const uint16_t*>(map->MipTable[2])[0], level2First);
  size_t total = 0;
  // Levels 0 to 8 hold 87381 texels and their extra rows 511 more, 87892 in all. Level 8 takes the
  // last two.
  for (uint32_t k = 0; k <= 8; ++k) total += size_t{256u >> k} * ((256u >> k) + 1);
  EXPECT_EQ(static_cast<const uint16_t*>(map->MipTable[8]) + 2, all + total)
      << "the 1 x 1 level and its extra row end the buffer";
}

}  // namespace

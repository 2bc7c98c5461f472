// Median-cut palettes: few colours keep pens of their own, many are cut where their weight lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "toolkit/palette_fitting.h"

namespace {

using xelk::tools::fitPalette;
using xelk::tools::WeightedColour;

std::set<uint32_t> pensUsed(const xelk::tools::PenColours& colours, uint32_t pens) {
  return std::set<uint32_t>(colours.begin(), colours.begin() + pens);
}

TEST(PaletteFitting, NoMoreColoursThanPensKeepsEveryColourExactly) {
  std::vector<WeightedColour> samples;
  std::set<uint32_t> expected;
  for (uint32_t i = 0; i < 200; ++i) {
    const uint32_t rgb = (i * 37 % 256) << 16 | (i * 91 % 256) << 8 | (i * 13 % 256);
    samples.push_back({rgb, 1 + i % 5});
    samples.push_back({rgb, 3});  // the same colour again only adds weight
    expected.insert(rgb);
  }
  const auto colours = fitPalette(samples, 253);
  const std::set<uint32_t> used = pensUsed(colours, uint32_t(expected.size()));
  EXPECT_EQ(used, expected);
  for (uint32_t pen = uint32_t(expected.size()); pen < 256; ++pen) EXPECT_EQ(colours[pen], 0u) << pen;
}

TEST(PaletteFitting, PensGoWhereTheWeightIs) {
  // A heavy red ramp and a light sprinkle of blues: most pens go to the reds.
  std::vector<WeightedColour> samples;
  for (uint32_t r = 0; r < 256; ++r) samples.push_back({r << 16, 100});
  for (uint32_t b = 0; b < 256; ++b) samples.push_back({b, 1});
  const auto colours = fitPalette(samples, 16);
  const auto reds = std::count_if(colours.begin(), colours.begin() + 16, [](uint32_t c) { return (c & 0xFF) == 0; });
  EXPECT_GE(reds, 12);
  // The red pens spread along the whole ramp.
  uint32_t darkest = 255, brightest = 0;
  for (size_t pen = 0; pen < 16; ++pen) {
    if ((colours[pen] & 0xFFFF) != 0) continue;
    darkest = std::min(darkest, colours[pen] >> 16);
    brightest = std::max(brightest, colours[pen] >> 16);
  }
  EXPECT_LE(darkest, 40u);
  EXPECT_GE(brightest, 215u);
}

TEST(PaletteFitting, EdgeCasesOfCounts) {
  EXPECT_EQ(fitPalette({}, 253)[0], 0u);
  const auto one = fitPalette({{0x123456, 1}}, 253);
  EXPECT_EQ(one[0], 0x123456u);
  EXPECT_EQ(one[1], 0u);
  // More pens than 256 are not asked of a palette.
  std::vector<WeightedColour> many;
  for (uint32_t i = 0; i < 1000; ++i) many.push_back({i * 16411u & 0xFFFFFF, 1});
  EXPECT_EQ(pensUsed(fitPalette(many, 300), 256).size(), 256u);
}

}  // namespace

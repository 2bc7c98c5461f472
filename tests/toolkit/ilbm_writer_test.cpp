// Pictures the host writes come back through the engine's ILBM reader: pen pictures as their
// pens, true-colour pictures as their colours (RGB15) or their nearest pens (CLUT8).
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/ilbm_picture.h"
#include "toolkit/ilbm_writer.h"
#include "xelk/color_model.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/palette.h"
#include "xelk/scene.h"

namespace {

// Round trips from the host's writers to the engine's loader. A test builds a picture in memory,
// checks its header through inspectIlbm, then loads it under a colour model and compares texel by
// texel. Both models end up in one vector of 16-bit values, so the same comparison serves pens and
// RGB15 colours.
struct Loaded {
  uint32_t width = 0, height = 0;
  std::vector<uint16_t> texels;
};

Loaded load(const std::vector<uint8_t>& ilbm, uint32_t model, Palette* palette = nullptr) {
  // The loader is not passed a model, so it is set first; the cast below must follow the same
  // model, as RGB15 texels take two bytes and pens one.
  XELK_SetRenderColorModel(model);
  uint32_t width = 0, height = 0;
  void* texels = XELK_LoadMapIFF(nullptr, ilbm.data(), &width, &height, palette);
  Loaded loaded{width, height, {}};
  // A failed load returns no texels, so the size checks in the tests catch it.
  if (texels == nullptr) return loaded;
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    loaded.texels.push_back(model == XELK_RGB15 ? static_cast<uint16_t*>(texels)[i] : static_cast<uint8_t*>(texels)[i]);
  }
  XELK_free(texels);
  return loaded;
}

TEST(IlbmWriter, PenPicturesComeBackAsTheirPensWithTheirColourMap) {
  // Widths that fill a plane row exactly, leave it short and run into a second word.
  for (uint32_t width : {16u, 5u, 33u, 256u}) {
    const uint32_t height = 7;
    std::vector<uint8_t> pens;
    // The first row is one long run of pen 9 and later rows keep changing, so the compressed rows
    // hold both repeats and literal bytes. At width 16, i = 16 gives 465, kept as 209.
    for (uint32_t i = 0; i < width * height; ++i) pens.push_back(uint8_t(i < width ? 9 : i * 29 + i / width));
    const std::vector<uint32_t> colours{0x000000, 0xFF8000, 0x102030};
    const std::vector<uint8_t> ilbm = xelk::tools::penIlbm(width, height, pens, colours);
    const auto picture = xelk::tools::inspectIlbm(ilbm);
    ASSERT_TRUE(picture) << width;
    EXPECT_EQ(picture->planes, 8u);
    EXPECT_EQ(picture->compression, 1u);
    EXPECT_EQ(picture->colours, colours);
    const Loaded loaded = load(ilbm, XELK_CLUT8);
    ASSERT_EQ(loaded.width, width);
    ASSERT_EQ(loaded.height, height);
    EXPECT_EQ(loaded.texels, std::vector<uint16_t>(pens.begin(), pens.end())) << width;
  }
}

TEST(IlbmWriter, TrueColourPicturesComeBackAsTheirColours) {
  const uint32_t width = 21, height = 6;
  std::vector<uint32_t> pixels;
  // The odd multiplier keeps the low 24 bits distinct for all 126 pixels, which the pen check
  // below relies on. Pixel 1 is 0x3779B1.
  for (uint32_t i = 0; i < width * height; ++i) pixels.push_back((i * 2654435761u) & 0xFFFFFF);
  const std::vector<uint8_t> ilbm = xelk::tools::trueColourIlbm(width, height, pixels);
  EXPECT_EQ(xelk::tools::inspectIlbm(ilbm)->planes, 24u);
  const Loaded rgb15 = load(ilbm, XELK_RGB15);
  ASSERT_EQ(rgb15.texels.size(), pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t c = pixels[i];
    // The top five bits of each component are kept: 0x3779B1 gives 6, 15 and 22, packed as 6646.
    EXPECT_EQ(rgb15.texels[i], (c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31)) << i;
  }

  // In CLUT8 they are fitted to the palette: a palette holding their colours gives their pens.
  std::vector<uint32_t> table{uint32_t(width * height) << 16};
  // Each component is a word of its own with the value in its top byte: 0x3779B1 adds 0x37000000,
  // 0x79000000 and 0xB1000000.
  for (uint32_t c : pixels) {
    for (int shift : {16, 8, 0}) table.push_back((c >> shift & 0xFF) << 24);
  }
  // A zero word ends the table.
  table.push_back(0);
  XELK_InitFFBPpower2();
  const TagItem tags[] = {{XELKT_PaletteColors, reinterpret_cast<uintptr_t>(table.data())}, {XELKT_PaletteHash, 1}, {TAG_DONE, 0}};
  Palette* palette = XELK_AllocPaletteA(tags);
  ASSERT_NE(palette, nullptr);
  const Loaded clut8 = load(ilbm, XELK_CLUT8, palette);
  ASSERT_EQ(clut8.texels.size(), pixels.size());
  // Pixel i has the colour of pen i because the table was filled in pixel order without
  // duplicates.
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(clut8.texels[i], i) << i;
  XELK_FreePalette(palette);
}

}  // namespace

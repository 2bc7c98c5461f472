/*
 * Checks how a view's buffers, flags and mix table are made, changed, cleared and freed in the
 * CLUT8 and RGB15 colour models. XELK_SetRenderColorModel has to come before a view is allocated,
 * since the model decides the pixel size, and the setting is global, so it lasts beyond the test
 * that made it. The mark and marked helpers write a pattern and look for it later, which tells a
 * kept buffer from a fresh blank one. In blend mode Chunky is the displayed buffer and Buffer2 the
 * one drawn into, so a clear must reach only the latter.
 */
#include "xelk/xview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "scene/render_state.h"
#include "tests/support/palette_fixture.h"
#include "xelk/color_model.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

// A tag list ending in TAG_DONE.
std::vector<TagItem> tags(std::vector<TagItem> items) {
  items.push_back({TAG_DONE, 0});
  return items;
}

// Puts the two sizes ahead of the caller's tags and leaves the closing TAG_DONE to tags, so
// callers pass more without one.
std::vector<TagItem> sized(uint32_t width, uint32_t height, std::vector<TagItem> more = {}) {
  more.insert(more.begin(), {{XELKT_XViewWidth, width}, {XELKT_XViewHeight, height}});
  return tags(more);
}

// Palettes for the mix tables, kept for the whole run.
const Palette* cubePalette() {
  // Built on the first call and then shared by later ones; the static keeps ownership, so callers
  // must not free the pointer they get.
  static const xelk::test::PalettePtr palette =
      xelk::test::makePalette(xelk::test::cubePalette(), xelk::test::Search::Octree);
  return palette.get();
}

const Palette* scatteredPalette() {
  static const xelk::test::PalettePtr palette =
      xelk::test::makePalette(xelk::test::scatteredPalette(), xelk::test::Search::Hash);
  return palette.get();
}

TagItem palette(const Palette* p) { return {XELKT_XViewPalette, reinterpret_cast<uintptr_t>(p)}; }

// The view's mix table is the one the palette gives.
bool mixTableOf(const XView* view, const Palette* p) {
  // Works out a second table from p and compares all 65536 bytes. A view without a table gives
  // false instead of a read through null, and the second table is freed either way.
  uint8_t* expected = XELK_PrecalcMixLUT(p);
  const bool same = view->MixLUT != nullptr && std::memcmp(view->MixLUT, expected, 65536) == 0;
  XELK_free(expected);
  return same;
}

bool allBytes(const void* block, size_t bytes, uint8_t value) {
  const auto* p = static_cast<const uint8_t*>(block);
  for (size_t i = 0; i < bytes; ++i)
    if (p[i] != value) return false;
  return true;
}

// Fills a pixel buffer with a recognisable pattern and checks it later.
void mark(void* buffer, size_t bytes, uint8_t seed) {
  auto* p = static_cast<uint8_t*>(buffer);
  // The sum is cut to 8 bits: with seed 1 the bytes run 1, 8, 15 up to 253 at index 36 and go on
  // with 4. As 7 is odd, no value repeats within 256 bytes, so shifted data shows, and seeds 1 and
  // 2 differ at every index.
  for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(seed + i * 7);
}

bool marked(const void* buffer, size_t bytes, uint8_t seed) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (size_t i = 0; i < bytes; ++i)
    if (p[i] != static_cast<uint8_t>(seed + i * 7)) return false;
  return true;
}

TEST(XViewAlloc, SizesFlagsAndBuffersFollowTheColourModelAndBlendMode) {
  struct Case {
    const char* what;
    uint32_t model;
    std::vector<TagItem> tags;
    bool made;
    uint32_t pixelSize = 0, flags = 0;
    bool mixTable = false;
  };
  // CLUT8 blending is refused without a palette because its mix table is worked out from one,
  // while RGB15 has no such table. A blend value of 0x10000 has its low 16 bits clear and so
  // counts as off. A size of 0x10000 by 0x10000 is 2^32 pixels, which would wrap to 0 in 32 bits.
  const std::vector<Case> cases = {
      {"CLUT8", XELK_CLUT8, sized(320, 200), true, 1, 0, false},
      {"RGB15", XELK_RGB15, sized(320, 200), true, 2, 0, false},
      {"CLUT8 blend with palette", XELK_CLUT8,
       sized(320, 200, {{XELKT_XViewBlend, 1}, palette(cubePalette())}), true, 1, XViewBlend, true},
      {"CLUT8 blend without palette", XELK_CLUT8, sized(320, 200, {{XELKT_XViewBlend, 1}}), false},
      {"RGB15 blend without palette", XELK_RGB15, sized(320, 200, {{XELKT_XViewBlend, 1}}), true, 2,
       XViewBlend, false},
      {"blend tested in the low 16 bits", XELK_CLUT8,
       sized(320, 200, {{XELKT_XViewBlend, 0x10000}}), true, 1, 0, false},
      {"no width", XELK_CLUT8, tags({{XELKT_XViewHeight, 200}}), false},
      {"no height", XELK_RGB15, tags({{XELKT_XViewWidth, 320}}), false},
      {"pixel count beyond 32 bits", XELK_CLUT8, sized(0x10000, 0x10000), false},
  };
  for (const Case& c : cases) {
    XELK_SetRenderColorModel(c.model);
    XView* view = XELK_AllocXViewA(c.tags.data());
    ASSERT_EQ(view != nullptr, c.made) << c.what;
    if (view == nullptr) continue;
    EXPECT_EQ(view->Width, 320u) << c.what;
    EXPECT_EQ(view->Height, 200u) << c.what;
    EXPECT_EQ(view->PixelSize, c.pixelSize) << c.what;
    EXPECT_EQ(view->Flags, c.flags) << c.what;
    EXPECT_EQ(view->MixLUT != nullptr, c.mixTable) << c.what;
    if (c.mixTable) {
      EXPECT_TRUE(mixTableOf(view, cubePalette())) << c.what;
    }
    const size_t bytes = 320 * 200 * c.pixelSize;
    EXPECT_TRUE(allBytes(view->Chunky, bytes, 0)) << c.what;
    if (c.flags & XViewBlend) {
      EXPECT_EQ(view->Buffer1, view->Chunky) << c.what;
      ASSERT_NE(view->Buffer2, nullptr) << c.what;
      EXPECT_NE(view->Buffer2, view->Chunky) << c.what;
      EXPECT_TRUE(allBytes(view->Buffer2, bytes, 0)) << c.what;
    } else {
      EXPECT_EQ(view->Buffer1, nullptr) << c.what;
      EXPECT_EQ(view->Buffer2, nullptr) << c.what;
    }
    // Allocation makes neither of these buffers; the tests that need one attach it by hand.
    EXPECT_EQ(view->ZBuffer, nullptr) << c.what;
    EXPECT_EQ(view->StencilBuffer, nullptr) << c.what;
    XELK_FreeXView(view);
  }
  XELK_FreeXView(nullptr);
}

TEST(XViewAlloc, NoViewBeforeAColourModelIsSet) {
  // The colour model lives in globals, so both values are saved and put back for the tests that
  // run afterwards. A pixel size of 0 is how the missing model is brought about.
  const uint32_t model = XELK_RenderColorModel, pixelSize = XELK_PixelSize;
  XELK_PixelSize = 0;
  EXPECT_EQ(XELK_AllocXViewA(sized(16, 16).data()), nullptr);
  XELK_RenderColorModel = model;
  XELK_PixelSize = pixelSize;
}

// A view of 8 × 4 pixels in the given model whose buffers carry marks 1 (Chunky) and 2 (Buffer2).
XView* markedView(uint32_t model, bool blend) {
  XELK_SetRenderColorModel(model);
  // The tag vector is a temporary that lives to the end of this full expression, so its data stays
  // valid for the call. The palette is passed in both models, though only CLUT8 blending gets a
  // mix table from it.
  XView* view =
      XELK_AllocXViewA(sized(8, 4, {{XELKT_XViewBlend, blend}, palette(cubePalette())}).data());
  mark(view->Chunky, 32 * view->PixelSize, 1);
  if (blend) mark(view->Buffer2, 32 * view->PixelSize, 2);
  return view;
}

TEST(XViewUpdate, ModeAndPaletteChangesKeepThePixelsOfTheBuffersThatStay) {
  for (uint32_t model : {XELK_CLUT8, XELK_RGB15}) {
    SCOPED_TRACE(model);
    const size_t bytes = 32 * (model == XELK_CLUT8 ? 1 : 2);

    // Blend mode off: the displayed picture stays, the drawing buffer and mix table go.
    XView* view = markedView(model, true);
    // The address is kept to check that the buffer itself stays, not just that a new one holds
    // equal pixels.
    void* displayed = view->Chunky;
    EXPECT_EQ(XELK_UpdateXViewA(view, tags({{XELKT_XViewBlend, 0}}).data()), 1u);
    EXPECT_EQ(view->Flags, 0u);
    EXPECT_EQ(view->Chunky, displayed);
    EXPECT_EQ(view->Buffer1, nullptr);
    EXPECT_EQ(view->Buffer2, nullptr);
    EXPECT_EQ(view->MixLUT, nullptr);
    EXPECT_TRUE(marked(view->Chunky, bytes, 1));

    // Blend mode on again: the displayed buffer becomes Buffer1, a new drawing buffer is blank.
    EXPECT_EQ(XELK_UpdateXViewA(view, tags({{XELKT_XViewBlend, 1}, palette(cubePalette())}).data()),
              1u);
    EXPECT_EQ(view->Flags, uint32_t{XViewBlend});
    EXPECT_EQ(view->Chunky, displayed);
    EXPECT_EQ(view->Buffer1, displayed);
    ASSERT_NE(view->Buffer2, nullptr);
    EXPECT_TRUE(marked(view->Chunky, bytes, 1));
    EXPECT_TRUE(allBytes(view->Buffer2, bytes, 0));
    EXPECT_EQ(view->MixLUT != nullptr, model == XELK_CLUT8);
    XELK_FreeXView(view);

    // A new palette rebuilds the mix table only and keeps both buffers.
    view = markedView(model, true);
    EXPECT_EQ(XELK_UpdateXViewA(
                  view, tags({{XELKT_XViewNewPalette, 1}, palette(scatteredPalette())}).data()),
              1u);
    if (model == XELK_CLUT8) {
      EXPECT_TRUE(mixTableOf(view, scatteredPalette()));
    } else {
      EXPECT_EQ(view->MixLUT, nullptr);
    }
    EXPECT_TRUE(marked(view->Chunky, bytes, 1));
    EXPECT_TRUE(marked(view->Buffer2, bytes, 2));
    EXPECT_EQ(view->Width, 8u);
    EXPECT_EQ(view->Height, 4u);
    XELK_FreeXView(view);
  }
  EXPECT_EQ(XELK_UpdateXViewA(nullptr, tags({}).data()), 0u);
}

TEST(XViewUpdate, BlendModeInCLUT8WithoutPaletteLeavesTheViewAsItWas) {
  XView* view = markedView(XELK_CLUT8, false);
  // A copy of the whole record, buffer pointers included. The refused call also asks for 16 x 16,
  // so the byte comparison shows that neither the new size nor the blend flag is left behind.
  const XView before = *view;
  EXPECT_EQ(XELK_UpdateXViewA(view, sized(16, 16, {{XELKT_XViewBlend, 1}}).data()), 0u);
  EXPECT_EQ(std::memcmp(&before, view, sizeof(XView)), 0);
  EXPECT_TRUE(marked(view->Chunky, 32, 1));
  XELK_FreeXView(view);

  // A palette change without the palette cannot rebuild the mix table; the view keeps its
  // buffers and a later update with the palette completes it.
  view = markedView(XELK_CLUT8, true);
  EXPECT_EQ(XELK_UpdateXViewA(view, tags({{XELKT_XViewNewPalette, 1}}).data()), 0u);
  EXPECT_EQ(view->MixLUT, nullptr);
  EXPECT_EQ(XELK_UpdateXViewA(
                view, tags({{XELKT_XViewNewPalette, 1}, palette(scatteredPalette())}).data()),
            1u);
  EXPECT_TRUE(mixTableOf(view, scatteredPalette()));
  XELK_FreeXView(view);
}

TEST(XViewUpdate, ANewSizeReplacesEveryBufferWithABlankOne) {
  for (bool blend : {false, true}) {
    SCOPED_TRACE(blend);
    XView* view = markedView(XELK_RGB15, blend);
    // Allocation leaves ZBuffer null, so one is attached here with a float for each of the 8 x 4
    // pixels. The view owns it from then on, and the resize must replace it with one of 20 x 10
    // floats.
    view->ZBuffer = static_cast<float*>(XELK_calloc(32, sizeof(float)));
    EXPECT_EQ(XELK_UpdateXViewA(view, sized(20, 10).data()), 1u);
    EXPECT_EQ(view->Width, 20u);
    EXPECT_EQ(view->Height, 10u);
    EXPECT_EQ(view->PixelSize, 2u);
    EXPECT_TRUE(allBytes(view->Chunky, 400, 0));
    if (blend) {
      EXPECT_EQ(view->Buffer1, view->Chunky);
      EXPECT_TRUE(allBytes(view->Buffer2, 400, 0));
    }
    ASSERT_NE(view->ZBuffer, nullptr);
    EXPECT_TRUE(allBytes(view->ZBuffer, 200 * sizeof(float), 0));
    EXPECT_EQ(view->StencilBuffer, nullptr);  // only buffers that exist are remade
    XELK_FreeXView(view);
  }
}

TEST(XViewUpdate, AFailedResizeKeepsTheOldSizeAndNoBufferOfTheNewOne) {
  for (bool blend : {false, true}) {
    SCOPED_TRACE(blend);
    XView* view = markedView(XELK_CLUT8, blend);
    view->StencilBuffer = static_cast<uint8_t*>(XELK_calloc(32, 1));
    // The resize asks for 2^32 pixels and fails with the old buffers already gone: the pointers
    // checked below are null, while Width and Height still say 8 x 4. That is what lets the next
    // update, which names no size, rebuild the view.
    EXPECT_EQ(XELK_UpdateXViewA(view, sized(0x10000, 0x10000).data()), 0u);
    EXPECT_EQ(view->Width, 8u);
    EXPECT_EQ(view->Height, 4u);
    EXPECT_EQ(view->Chunky, nullptr);
    EXPECT_EQ(view->Buffer1, nullptr);
    EXPECT_EQ(view->Buffer2, nullptr);
    EXPECT_EQ(view->StencilBuffer, nullptr);
    // A later update of the old size makes the view whole again.
    EXPECT_EQ(XELK_UpdateXViewA(view, tags({palette(cubePalette())}).data()), 1u);
    EXPECT_TRUE(allBytes(view->Chunky, 32, 0));
    if (blend) {
      EXPECT_TRUE(allBytes(view->Buffer2, 32, 0));
    }
    XELK_FreeXView(view);
  }
}

// One clear to try. RGB15 takes its pixel from backColor and CLUT8 from backPen. Bits 8 to 11 of
// sceneFlags carry the background type, where 0 means the plain colour.
struct ClearCase {
  const char* what;
  uint32_t model;
  uint32_t width, height;
  bool blend;
  uint32_t sceneFlags;
  uint32_t backColor, backPen;
};

class XViewClear : public ::testing::Test {
 protected:
  // Pixels of the buffer the frame is drawn into after a clear of a buffer full of 0x5A bytes.
  static std::vector<uint32_t> clearedPixels(const ClearCase& c) {
    XELK_SetRenderColorModel(c.model);
    XView* view = XELK_AllocXViewA(
        sized(c.width, c.height, {{XELKT_XViewBlend, c.blend}, palette(cubePalette())}).data());
    const size_t count = size_t{c.width} * c.height;
    // Both buffers start with the same byte, so a pixel the clear skips reads 0x5A in CLUT8 and
    // 0x5A5A in RGB15, and a clear that reaches the displayed buffer in blend mode is seen too.
    std::memset(view->Chunky, 0x5A, count * view->PixelSize);
    if (c.blend) std::memset(view->Buffer2, 0x5A, count * view->PixelSize);
    Scene scene{};
    scene.Flags = c.sceneFlags;
    scene.BackColor = c.backColor;
    scene.BackPen = c.backPen;
    XELK_ClearXView(&scene, view);
    if (c.blend) {
      EXPECT_TRUE(allBytes(view->Chunky, count * view->PixelSize, 0x5A)) << c.what;
    }
    const void* target = c.blend ? view->Buffer2 : view->Chunky;
    std::vector<uint32_t> pixels(count);
    for (size_t i = 0; i < count; ++i) {
      pixels[i] = view->PixelSize == 1 ? static_cast<const uint8_t*>(target)[i]
                                       : static_cast<const uint16_t*>(target)[i];
    }
    XELK_FreeXView(view);
    return pixels;
  }
};

TEST_F(XViewClear, TheColourBackgroundFillsTheDrawingBuffer) {
  struct Expect {
    ClearCase c;
    uint32_t pixel;
    size_t filled;  // leading pixels that take the background; the rest keep 0x5A bytes
  };
  // RGB15 drops the low three bits of each channel: 0xFF8040 gives 31, 16 and 8, and 31 << 10 | 16
  // << 5 | 8 is 0x7E08. It fills whole groups of 32 pixels, so 7 x 5 = 35 leaves the last 3 as
  // they were and 5 x 5 = 25 fills none, while CLUT8 fills all 35. The flags 0xFFFFF0FF leave bits
  // 8 to 11 clear, so the colour is still used.
  const std::vector<Expect> cases = {
      {{"RGB15 320 x 200", XELK_RGB15, 320, 200, false, 0, 0xFF8040, 0}, 0x7E08, 64000},
      {{"RGB15 blend", XELK_RGB15, 320, 200, true, 0, 0xFF8040, 0}, 0x7E08, 64000},
      {{"RGB15 low bits dropped", XELK_RGB15, 32, 1, false, 0, 0x07070F, 0}, 0x0001, 32},
      {{"RGB15 7 x 5 fills one group of 32", XELK_RGB15, 7, 5, false, 0, 0xFFFFFF, 0}, 0x7FFF, 32},
      {{"RGB15 under 32 pixels", XELK_RGB15, 5, 5, false, 0, 0xFFFFFF, 0}, 0x7FFF, 0},
      {{"CLUT8 low byte of the pen", XELK_CLUT8, 7, 5, false, 0, 0xFFFFFF, 0x1AB}, 0xAB, 35},
      {{"CLUT8 blend", XELK_CLUT8, 8, 8, true, 0, 0, 3}, 3, 64},
      {{"other scene flags", XELK_CLUT8, 8, 8, false, 0xFFFFF0FF, 0, 9}, 9, 64},
  };
  for (const Expect& e : cases) {
    const std::vector<uint32_t> pixels = clearedPixels(e.c);
    const uint32_t untouched = e.c.model == XELK_CLUT8 ? 0x5A : 0x5A5A;
    for (size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(pixels[i], i < e.filled ? e.pixel : untouched) << e.c.what << ", pixel " << i;
    }
  }
}

// A picture background without its maps falls back to the colour; unknown types draw nothing.
TEST_F(XViewClear, PictureBackgroundsWithoutMapsTakeTheColourAndUnknownOnesLeaveTheBuffer) {
  for (uint32_t type : {1u, 2u, 3u, 4u, 5u, 15u}) {
    for (uint32_t model : {XELK_CLUT8, XELK_RGB15}) {
      // The 8 x 4 view has exactly the 32 pixels that RGB15 fills as one group, so one expected
      // value covers the whole buffer in both models.
      const ClearCase c{"", model, 8, 4, false, type << 8, 0xFFFFFF, 1};
      const uint32_t untouched = model == XELK_CLUT8 ? 0x5A : 0x5A5A;
      const uint32_t colour = model == XELK_CLUT8 ? 1 : 0x7FFF;
      EXPECT_EQ(clearedPixels(c), std::vector<uint32_t>(32, type <= 4 ? colour : untouched))
          << type << " " << model;
    }
  }
}

TEST_F(XViewClear, AViewOfAnotherPixelSizeOrNoSceneIsLeftAlone) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  XView* view = XELK_AllocXViewA(sized(8, 4).data());
  Scene scene{};
  scene.BackColor = 0xFFFFFF;
  // The model changes after the view was made, so the view keeps its one-byte pixels while the
  // global pixel size is now two. The white BackColor would show against the view's zero bytes if
  // the clear went ahead.
  XELK_SetRenderColorModel(XELK_RGB15);
  XELK_ClearXView(&scene, view);  // two-byte pixels into a one-byte buffer would overrun it
  EXPECT_TRUE(allBytes(view->Chunky, 32, 0));
  XELK_ClearXView(nullptr, view);
  XELK_ClearXView(&scene, nullptr);
  XELK_FreeXView(view);
}

}  // namespace

/*
 * Checks how a display palette is filled from a linked list of palette keys for a given frame. A
 * call either copies one key's palette, fades between two neighbours or writes nothing, and
 * returns 1 only when it wrote. The tests call through show() and then inspect the gun words, the
 * head word and the flags of the second key. Those flags carry state between calls: a fade marks
 * its target key, and the next frame past that key uses the mark to restore the exact palette
 * once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/palette_fixture.h"
#include "xelk/palette.h"
#include "xelk/palette_keys.h"

namespace {

using xelk::test::makePalette;
using xelk::test::PalettePtr;
using xelk::test::Rgb;
using xelk::test::Search;

PalettePtr uniformPalette(Rgb color, size_t count = 256) {
  return makePalette(std::vector<Rgb>(count, color), Search::Exact);
}

// Keys at frames 10 (black), 20 (white, faded into) and 30 (grey, shown without a fade), shown
// through a display palette of 256 colours whose gun words start as a marker.
class PaletteAnimation : public ::testing::Test {
 protected:
  PalettePtr black = uniformPalette({0, 0, 0});
  PalettePtr white = uniformPalette({255, 255, 255});
  PalettePtr grey = uniformPalette({100, 100, 100});
  PalettePtr display = uniformPalette({0, 0, 0});
  // Each key points to the next one in time, so they are declared from last to first.
  PaletteKey third{nullptr, 30, grey.get(), 0};
  PaletteKey second{&third, 20, white.get(), PKFadeIn};
  PaletteKey first{&second, 10, black.get(), 0};

  // 256 colours from pen 7: a copy brings the keys' head (from pen 0), a fade leaves it.
  static constexpr uint32_t kHead = 256u << 16 | 7;
  // The fill covers 768 gun words and the closing word after them, so untouched words remain
  // recognisable.
  void SetUp() override {
    display->Colors[0] = kHead;
    std::fill_n(display->Colors + 1, 769, 0xDEADBEEFu);
  }

  uint32_t show(uint32_t frame) { return XELK_SetPalette(display.get(), &first, frame); }

  // True when every gun word of the display holds `gun` in its top byte.
  bool displayHolds(int32_t gun, uint32_t lowBytes) const {
    // The low bytes tell the two ways of writing apart: a copy repeats the gun in all four bytes,
    // as in 0x64646464, while a fade sets the top byte only.
    for (int k = 0; k < 768; ++k) {
      if (display->Colors[1 + k] != (static_cast<uint32_t>(gun) << 24 | lowBytes)) return false;
    }
    return true;
  }
};

TEST_F(PaletteAnimation, OutsideTheKeysTheNearestEndKeyIsShownOnEveryCall) {
  EXPECT_EQ(show(3), 1u);
  EXPECT_EQ(display->Colors[0], 256u << 16);
  EXPECT_TRUE(displayHolds(0, 0));
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(show(1000), 1u);
    EXPECT_TRUE(displayHolds(100, 0x646464));
  }
  EXPECT_EQ(display->Colors[769], 0u);
}

TEST_F(PaletteAnimation, AKeysOwnFrameShowsItsPaletteExactly) {
  EXPECT_EQ(show(20), 1u);
  EXPECT_TRUE(displayHolds(255, 0xFFFFFF));
  EXPECT_EQ(second.Flags, PKFadeIn);
}

TEST_F(PaletteAnimation, FadesInterpolateEachGunAndMarkTheTargetKey) {
  struct Case {
    uint32_t frame;
    int32_t gun;  // 255 × t truncated
  };
  // Frame 11 is a tenth of the way from 10 to 20: 255 × 0.1 = 25.5, cut to 25.
  const Case cases[] = {{11, 25}, {15, 127}, {19, 229}};
  for (const Case& c : cases) {
    EXPECT_EQ(show(c.frame), 1u) << c.frame;
    EXPECT_TRUE(displayHolds(c.gun, 0)) << c.frame;
    EXPECT_EQ(display->Colors[0], kHead);  // the table head is left alone
    EXPECT_EQ(second.Flags, PKFadeIn | PKFadedTo);
  }
}

TEST_F(PaletteAnimation, FadingDownTruncatesTowardsTheEarlierGun) {
  first.Palette = white.get();
  second.Palette = black.get();
  EXPECT_EQ(show(15), 1u);
  EXPECT_TRUE(displayHolds(128, 0));  // 255 + trunc(-127.5)
}

TEST_F(PaletteAnimation, AfterAFadeTheFadedKeysPaletteIsRestoredOnce) {
  EXPECT_EQ(show(15), 1u);
  // Frame 25 lies before a key without a fade: white is shown exactly, once.
  EXPECT_EQ(show(25), 1u);
  EXPECT_TRUE(displayHolds(255, 0xFFFFFF));
  EXPECT_EQ(second.Flags, PKFadeIn);
  // Clearing the display lets the next check show that frame 26 wrote nothing.
  std::fill_n(display->Colors + 1, 769, 0u);
  EXPECT_EQ(show(26), 0u);
  EXPECT_TRUE(displayHolds(0, 0));
}

TEST_F(PaletteAnimation, BetweenKeysWithoutAFadeNothingChanges) {
  second.Flags = 0;
  EXPECT_EQ(show(15), 0u);
  EXPECT_EQ(show(25), 0u);
  EXPECT_EQ(display->Colors[5], 0xDEADBEEFu);
}

TEST_F(PaletteAnimation, AFadeBetweenTheSamePaletteIsNoFade) {
  // With the same palette at both ends the key is not marked either, so no restore follows later.
  second.Palette = black.get();
  EXPECT_EQ(show(15), 0u);
  EXPECT_EQ(second.Flags, PKFadeIn);
}

TEST_F(PaletteAnimation, KeysWhosePaletteIsNotOf256ColoursWriteNothing) {
  const PalettePtr small = uniformPalette({50, 50, 50}, 16);
  struct Case {
    PaletteKey* key;
    uint32_t frame;
  };
  // The frames cover each path: before the first key, on a key, inside a fade and after the last
  // key. The palette is put back each time so that one key at a time is short.
  const Case cases[] = {{&first, 5}, {&first, 10}, {&second, 15}, {&third, 40}};
  for (const Case& c : cases) {
    Palette* kept = c.key->Palette;
    c.key->Palette = small.get();
    EXPECT_EQ(show(c.frame), 0u) << c.frame;
    EXPECT_EQ(display->Colors[1], 0xDEADBEEFu) << c.frame;
    c.key->Palette = kept;
  }
  EXPECT_EQ(XELK_SetPalette(display.get(), nullptr, 5), 0u);
  EXPECT_EQ(XELK_SetPalette(nullptr, &first, 5), 0u);
}

TEST_F(PaletteAnimation, ADisplayOfFewerThan256ColoursIsNotWritten) {
  const PalettePtr small = uniformPalette({50, 50, 50}, 16);
  const uint32_t head = small->Colors[0];
  for (uint32_t frame : {5u, 10u, 15u, 40u}) {
    EXPECT_EQ(XELK_SetPalette(small.get(), &first, frame), 0u) << frame;
    EXPECT_EQ(small->Colors[0], head) << frame;
    EXPECT_EQ(small->Colors[1], 50u * 0x01010101u) << frame;
  }
  // Frame 15 would normally fade, yet a refused display must leave the key unmarked.
  EXPECT_EQ(second.Flags, PKFadeIn);
}

}  // namespace

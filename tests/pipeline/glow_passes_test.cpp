// The render driver's glow steps: the halo size of an object at its depth, its distance buffer
// keyed, re-keyed or exchanged and cleared once a frame, the end-of-frame tint in both models,
// whole frames in which a hidden glowing object leaves no halo, halos drawn in bands, and a
// point putting a glow marker back between the glowing faces around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/collected_entries.h"
#include "pipeline/glow_steps.h"
#include "pipeline/glow_tint.h"
#include "pipeline/post_entries.h"
#include "pipeline/render_threads.h"
#include "pipeline/visibility_markers.h"
#include "tests/pipeline/after_pass_frame.h"
#include "tests/support/chunky_frame.h"
#include "tests/support/palette_fixture.h"
#include "xelk/entity.h"
#include "xelk/glow.h"
#include "xelk/lut.h"
#include "xelk/memory.h"

namespace {

constexpr int32_t kWidth = 32, kHeight = 24;

// The object readied as the collected entries ready it, the distances of a buffer readied for
// the frame cleared at once.
void readyAndClear(Scene& scene, ObjectEntity& object, XView& view) {
  // A null result means there is nothing to clear, so distances already stamped this frame stay.
  // The row range runs to INT32_MAX so that it covers a buffer of any height.
  if (GlowDistBuffer* buffer = prepareGlowObject(scene, object, view)) {
    clearGlowDistances(*buffer, 0, INT32_MAX);
  }
}

// A glowing object at depth 100 seen with camera distance 100, its buffers in the scene.
class GlowStepsTest : public ::testing::Test {
 protected:
  GlowStepsTest() {
    EXPECT_EQ(XELK_InitGlow(), 1u);
    view_.Width = kWidth;
    view_.Height = kHeight;
    // Both objects get the same colour and intensity, which is what lets them share one distance
    // buffer. With depth and camera distance both 100 the perspective factor is 1, so the halo
    // size is simply Glow[0] × 256: here 12.8, drawn as 13.
    for (ObjectEntity* o : {&object_, &twin_}) {
      o->Kind = XELK_KindObject;
      o->SurfaceFlags = SFGlow;
      o->Matrix[3][2] = 100.0f;
      o->Color = 0x00FF8040;
      o->Glow[0] = 0.05f;
      o->Glow[1] = 1.0f;
    }
  }
  ~GlowStepsTest() override {
    // The buffers must leave the scene before XELK_DeInitGlow. Some tests never ready the twin and
    // one releases both objects itself, so this also runs for objects that hold no buffer. The
    // mask belongs to each object and is freed on its own.
    for (ObjectEntity* o : {&object_, &twin_}) {
      XELK_FreeGlowDistBuffer(&scene_, o);
      XELK_free(o->GlowMask);
    }
    XELK_DeInitGlow();
  }

  ScopedGlobal<uint32_t> model_{XELK_RenderColorModel, XELK_RGB15};
  ScopedGlobal<float> cameraDist_{XELK_CameraDist, 100.0f};
  Scene scene_{};
  XView view_{};
  ObjectEntity object_{}, twin_{};
};

// The expected sizes follow from dropping the fraction, limiting to 255 and setting the lowest
// bit: 12.9 gives 12, then 13; 254 gives 255; 0.5 gives 0, then 1. An odd size has a middle pixel
// to centre on.
TEST_F(GlowStepsTest, TheHaloSizeIsOddAndAtMost255) {
  const struct {
    float size;  // CameraDist / depth × Glow[0] × 256
    uint32_t drawn;
  } cases[] = {{300, 255}, {256, 255}, {254, 255}, {10, 11}, {11, 11}, {12.9f, 13}, {0.5f, 1}};
  for (const auto& c : cases) {
    object_.SurfaceFlags = SFGlow;  // as the scene transform leaves it every frame
    object_.Glow[0] = c.size / 256.0f;
    readyAndClear(scene_, object_, view_);
    EXPECT_EQ(object_.GlowMaskSize, c.drawn) << c.size;
    EXPECT_TRUE(object_.SurfaceFlags & SFGlowMaskScaled);
  }
  // The flags are not reset this time, so SFGlowMaskScaled is still set from the last case. A
  // fresh scaling would give 3; the size stays at the 1 that 0.5 gave.
  object_.Glow[0] = 3.0f / 256.0f;
  readyAndClear(scene_, object_, view_);
  EXPECT_EQ(object_.GlowMaskSize, 1u) << "scaled once a frame";
}

TEST_F(GlowStepsTest, TheBufferIsClearedOnceAFrame) {
  readyAndClear(scene_, object_, view_);
  GlowDistBuffer* buffer = object_.GlowBuffer;
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->Width, uint32_t(kWidth));
  // An inverted rectangle stands for an empty one: no x lies inside it, and the first stamp both
  // lowers the minimum and raises the maximum.
  EXPECT_EQ(buffer->MinX, 32767);
  EXPECT_EQ(buffer->MaxX, -32768);
  // Written by hand in place of a stamp. A second readying in the same frame must keep both
  // values, or an object sharing the buffer would wipe what another had already stamped.
  buffer->Dist[7] = 99;
  buffer->MinX = 3;
  readyAndClear(scene_, object_, view_);
  EXPECT_EQ(buffer->Dist[7], 99);
  EXPECT_EQ(buffer->MinX, 3);

  // A new frame with a wider view resizes the buffer to 40 × 24 and takes back its cleared flag,
  // but the clearing itself waits until an object is readied.
  view_.Width = kWidth + 8;
  startGlowFrame(scene_, view_);
  EXPECT_EQ(buffer->Width, uint32_t(kWidth + 8));
  EXPECT_FALSE(buffer->Flags & GlowBufferCleared);
  // Filled with a nonzero value first, so that 960 zeros afterwards can only come from the clear
  // and not from memory that happened to be zero.
  std::fill(buffer->Dist, buffer->Dist + buffer->Width * buffer->Height, 42);
  readyAndClear(scene_, object_, view_);
  EXPECT_EQ(std::count(buffer->Dist, buffer->Dist + buffer->Width * buffer->Height, 0),
            (kWidth + 8) * kHeight);
}

TEST_F(GlowStepsTest, ABufferFollowsItsOneUsersKeyAndASharedOneIsLeft) {
  readyAndClear(scene_, object_, view_);
  // Same colour and intensity as the first object, so the twin joins its buffer and the use count
  // goes to 2.
  readyAndClear(scene_, twin_, view_);
  GlowDistBuffer* shared = object_.GlowBuffer;
  ASSERT_EQ(twin_.GlowBuffer, shared);
  EXPECT_EQ(shared->UseCount, 2u);

  // While two objects use the buffer, re-keying it would change the other one's glow too. The twin
  // therefore moves to a buffer of its own and the count drops back to 1.
  twin_.Glow[1] = 0.5f;
  readyAndClear(scene_, twin_, view_);
  EXPECT_NE(twin_.GlowBuffer, shared);
  EXPECT_EQ(twin_.GlowBuffer->Intensity, 0.5f);
  EXPECT_EQ(shared->UseCount, 1u);
  EXPECT_EQ(shared->Intensity, 1.0f);

  object_.Color = 0x0000FF00;
  readyAndClear(scene_, object_, view_);
  EXPECT_EQ(object_.GlowBuffer, shared) << "used by one: re-keyed in place";
  EXPECT_EQ(shared->Color, 0x0000FF00u);
}

TEST_F(GlowStepsTest, InClut8ANewColourGetsItsOwnTintTable) {
  XELK_RenderColorModel = XELK_CLUT8;
  // The palette lives only as long as this test body, while the fixture's destructor runs later.
  // That is why both buffers are released and the scene's pointer is reset at the end of the body.
  xelk::test::PalettePtr palette =
      xelk::test::makePalette(xelk::test::cubePalette(), xelk::test::Search::Hash);
  scene_.Palette = palette.get();
  readyAndClear(scene_, object_, view_);
  GlowDistBuffer* buffer = object_.GlowBuffer;
  ASSERT_NE(buffer->TintLUT, nullptr);
  EXPECT_EQ(buffer->TintLUT->TintColor, 0x00FF8040u);
  // The buffer has one user and is re-keyed in place, but its tint table was built for the old
  // colour and has to be replaced. The count of the scene's tables below shows that the old one
  // does not pile up.
  object_.Color = 0x000000FF;
  readyAndClear(scene_, object_, view_);
  ASSERT_EQ(object_.GlowBuffer, buffer);
  ASSERT_NE(buffer->TintLUT, nullptr);
  EXPECT_EQ(buffer->TintLUT->TintColor, 0x000000FFu);
  size_t tables = 0;
  for (const LUT* lut = scene_.LUTs; lut != nullptr; lut = lut->Next) ++tables;
  EXPECT_EQ(tables, 1u) << "the old colour's table released";
  XELK_FreeGlowDistBuffer(&scene_, &object_);
  XELK_FreeGlowDistBuffer(&scene_, &twin_);
  scene_.Palette = nullptr;
}

// The tint of one buffer over a frame of pixels.
class GlowTintTest : public ::testing::Test {
 protected:
  // The buffer is set up by hand and linked as the scene's only one, with the whole view dirty and
  // the cleared flag set, since the tint passes over a buffer without that flag. Its distances
  // belong to dist_, so nothing here is released through the library.
  GlowTintTest() {
    buffer_.Width = kWidth;
    buffer_.Height = kHeight;
    buffer_.Dist = dist_.data();
    buffer_.Flags = GlowBufferCleared;
    buffer_.MinX = buffer_.MinY = 0;
    buffer_.MaxX = kWidth - 1;
    buffer_.MaxY = kHeight - 1;
    scene_.GlowBuffers = &buffer_;
  }

  ScopedGlobal<int32_t> width_{XELK_ChunkyWidth, kWidth}, height_{XELK_ChunkyHeight, kHeight};
  std::vector<uint8_t> dist_ = std::vector<uint8_t>(size_t(kWidth) * kHeight);
  GlowDistBuffer buffer_{};
  Scene scene_{};
};

// Each argument must be at most 31, as nothing is masked. The top bit stays clear; a pixel with
// that bit set is a marker.
uint16_t rgb15(uint32_t r, uint32_t g, uint32_t b) { return uint16_t(r << 10 | g << 5 | b); }

TEST_F(GlowTintTest, Rgb15ChannelsMoveTowardsTheGlowColourAndSaturate) {
  ScopedGlobal<uint32_t> model(XELK_RenderColorModel, XELK_RGB15);
  ChunkyFrame<uint16_t> frame(kWidth, kHeight);
  buffer_.Color = 0x00FF8040;  // as a pixel (31, 16, 8)
  // Each channel becomes (pixel × (255 − d) + glow × k) >> 8 with k = d × intensity. In the fifth
  // case d is 64 and k is 32, so red is (20 × 191 + 31 × 32) >> 8 = 4812 >> 8 = 18. The pixel
  // fades by d alone, so an intensity below 1 can darken it.
  const struct {
    uint16_t pixel;
    uint8_t d;
    float intensity;
    uint16_t tinted;
  } cases[] = {
      {rgb15(3, 9, 27), 255, 1.0f, rgb15(30, 15, 7)},   // the glow colour × 255/256
      {0xFE00, 255, 1.0f, rgb15(30, 15, 7)},            // a stamped marker
      {rgb15(3, 9, 27), 255, 2.0f, rgb15(31, 31, 15)},  // saturated red and green
      {rgb15(31, 31, 31), 128, 1.0f, rgb15(30, 23, 19)},
      {rgb15(20, 20, 20), 64, 0.5f, rgb15(18, 16, 15)},
      {rgb15(20, 20, 20), 0, 1.0f, rgb15(20, 20, 20)},  // no distance: left alone
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    frame.pixels()[i] = cases[i].pixel;
    dist_[i] = cases[i].d;
  }
  // Every pass tints all the cases' pixels with one intensity, so only pixel i is checked and the
  // frame is put back afterwards; otherwise the tints would add up from pass to pass.
  for (size_t i = 0; i < std::size(cases); ++i) {
    buffer_.Intensity = cases[i].intensity;
    std::vector<uint16_t> pixels = frame.pixels();
    GlowTint(scene_).rows(0, kHeight);
    EXPECT_EQ(frame.pixels()[i], cases[i].tinted) << i;
    frame.pixels() = pixels;
  }
}

// The RGB15 tint channel by channel as the formula reads: the weight trunc(d × Intensity)
// limited to 0 .. 0xFFFF, each channel in place saturated at its mask.
uint16_t tintedPixel(uint16_t pixel, uint32_t d, uint32_t colour, float intensity) {
  // The product is taken in float and only then widened, so the fraction is cut from the
  // single-precision result.
  const double weighted = double(float(d) * intensity);
  // A negative or NaN product fails the comparison and gives weight 0. The limit is applied before
  // the conversion, so a huge intensity such as 1e9 never reaches the integer cast out of range.
  const int64_t k = weighted > 0 ? int64_t(std::min(weighted, 65535.0)) : 0;
  const uint32_t glow = (colour >> 9 & 0x7C00) | (colour >> 6 & 0x3E0) | (colour >> 3 & 0x1F);
  uint32_t out = 0;
  for (uint32_t mask : {0x7C00u, 0x3E0u, 0x1Fu}) {
    // The channel is weighed where it sits in the pixel. For red 31 at k = 255 over a pixel faded
    // to 0, 0x7C00 × 255 >> 8 is 31620, and the mask drops the fraction to leave 30 << 10. A sum
    // above the mask has run out of its field and is held at the mask. The marker bit is in none
    // of the three masks, so it disappears.
    const uint64_t c = ((pixel & mask) * uint64_t(255 - d) + (glow & mask) * uint64_t(k)) >> 8;
    out |= c > mask ? mask : uint32_t(c) & mask;
  }
  return uint16_t(out);
}

TEST_F(GlowTintTest, Rgb15RandomRowsTintAsThePixelFormulaSays) {
  ScopedGlobal<uint32_t> model(XELK_RenderColorModel, XELK_RGB15);
  ChunkyFrame<uint16_t> frame(kWidth, kHeight);
  std::mt19937 random(27);
  // The intensities probe the limits of the weight: 257.3 × 255 is about 65611 and passes 0xFFFF,
  // while 257.3 × 254 stays below it. Zero, −2 and NaN all give weight 0, so those pixels only
  // fade.
  const struct {
    uint32_t colour;
    float intensity;
  } cases[] = {
      {0x00FF8040, 1.0f},  {0x00FFFFFF, 0.37f},         {0x00123456, 3.9f},
      {0x000800F8, 40.0f}, {0x00FF00FF, 1e9f},          {0x00804020, 0.0f},
      {0x00FFFFFF, -2.0f}, {0x00FF8040, std::nanf("")}, {0x00070707, 257.3f},
  };
  for (const auto& c : cases) {
    buffer_.Color = c.colour;
    buffer_.Intensity = c.intensity;
    // The rectangle starts in columns 0 to 7 and ends in 24 to 31, with rows 0 to 3 and 20 to 23,
    // so it is never empty and mostly leaves a border that must stay untouched.
    buffer_.MinX = int32_t(random() % 8), buffer_.MaxX = kWidth - 1 - int32_t(random() % 8);
    buffer_.MinY = int32_t(random() % 4), buffer_.MaxY = kHeight - 1 - int32_t(random() % 4);
    for (size_t i = 0; i < dist_.size(); ++i) {
      frame.pixels()[i] = uint16_t(random());  // the top bit too: a stamped marker
      dist_[i] = random() % 4 == 0 ? 0 : uint8_t(random());
    }
    const std::vector<uint16_t> before = frame.pixels();
    GlowTint(scene_).rows(0, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const size_t i = size_t(y) * kWidth + x;
        const bool inside = x >= buffer_.MinX && x <= buffer_.MaxX && y >= buffer_.MinY &&
                            y <= buffer_.MaxY && dist_[i] != 0;
        ASSERT_EQ(frame.pixels()[i],
                  inside ? tintedPixel(before[i], dist_[i], c.colour, c.intensity) : before[i])
            << std::hex << c.colour << " " << c.intensity << " at " << std::dec << x << "," << y;
      }
    }
  }
}

TEST_F(GlowTintTest, Clut8PensComeFromTheTintTableOnlyInsideAClearedDirtyRectangle) {
  ScopedGlobal<uint32_t> model(XELK_RenderColorModel, XELK_CLUT8);
  ChunkyFrame<uint8_t> frame(kWidth, kHeight);
  std::vector<uint8_t> table(65536);
  // The entry for a pen and a distance is (7 × distance + pen) mod 256, so swapping the two in the
  // index would show. At (4, 2) the pen is 68 and the distance 180, which gives 1328 mod 256 = 48.
  for (size_t i = 0; i < table.size(); ++i) table[i] = uint8_t(i * 7 + (i >> 8));
  LUT tint{};
  tint.Table = table.data();
  buffer_.TintLUT = &tint;
  for (size_t i = 0; i < dist_.size(); ++i) {
    frame.pixels()[i] = uint8_t(i);
    dist_[i] = uint8_t(i % 5 * 60);
  }
  buffer_.MinX = 4, buffer_.MaxX = 9, buffer_.MinY = 2, buffer_.MaxY = 3;
  GlowTint(scene_).rows(0, kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const size_t i = size_t(y) * kWidth + x;
      const bool inside = x >= 4 && x <= 9 && y >= 2 && y <= 3 && dist_[i] != 0;
      EXPECT_EQ(frame.pixels()[i], inside ? table[(i & 0xFF) << 8 | dist_[i]] : uint8_t(i))
          << x << "," << y;
    }
  }
  // The rectangle, distances and table are all still in place, so the missing flag alone must keep
  // the already tinted frame from being tinted again.
  const std::vector<uint8_t> before = frame.pixels();
  buffer_.Flags = 0;  // not used this frame
  GlowTint(scene_).rows(0, kHeight);
  EXPECT_EQ(frame.pixels(), before);
}

// Whole RGB15 frames: a glowing triangle, and a nearer opaque one that may cover it.
class GlowFrameTest : public ::testing::Test {
 protected:
  GlowFrameTest() {
    EXPECT_EQ(XELK_InitGlow(), 1u);
    glow_.Kind = XELK_KindObject;
    glow_.SurfaceFlags = SFGlow;
    glow_.Matrix[3][2] = 100.0f;
    glow_.Color = 0x00FFFF00;
    glow_.Glow[0] = 0.03f;  // a halo of 7 pixels
    glow_.Glow[1] = 1.0f;
    cover_.Kind = XELK_KindObject;
    cover_.Color = 0x000000FF;
  }
  ~GlowFrameTest() override {
    XELK_FreeGlowDistBuffer(&frame_.scene(), &glow_);
    XELK_free(glow_.GlowMask);
    XELK_DeInitGlow();
  }

  std::vector<uint16_t> render(bool withGlow, TestFace& nearer) {
    std::fill(frame_.pixels().begin(), frame_.pixels().end(), rgb15(4, 4, 4));
    // The previous frame left SFGlowMaskScaled set; it is reset here as a scene transform would
    // do, so that each frame scales the halo afresh.
    glow_.SurfaceFlags = SFGlow;
    frame_.clearList();
    if (withGlow) frame_.add(1, &glowing_.face);
    frame_.add(1, &nearer.face);
    frame_.render();
    return frame_.pixels();
  }

  AfterPassFrame<uint16_t> frame_{kWidth, kHeight, 2};
  ObjectEntity glow_{}, cover_{};
  TestFace glowing_{&glow_, {{{12, 8}, {18, 8}, {12, 14}}}};
};

TEST_F(GlowFrameTest, AHiddenGlowingObjectMakesNoHaloAndAVisibleOneDoes) {
  // This triangle covers all of the glowing one but not all of its halo's reach: at row 17 it has
  // narrowed to about column 9. A halo stamped without regard to visibility would therefore show
  // beside it.
  TestFace covering(&cover_, {{{2, 2}, {30, 2}, {2, 22}}});
  EXPECT_EQ(render(true, covering), render(false, covering));

  TestFace aside(&cover_, {{{0, 20}, {6, 20}, {0, 23}}});
  const std::vector<uint16_t> without = render(false, aside);
  const std::vector<uint16_t> with = render(true, aside);
  // The mask clears the lowest bit of each channel, turning 31 into 30, which is what 31 × 255 >>
  // 8 gives.
  EXPECT_EQ(with[size_t(10) * kWidth + 14], rgb15(31, 31, 0) & 0x7BDE)
      << "inside: the glow colour × 255/256";
  EXPECT_NE(with[size_t(10) * kWidth + 10], without[size_t(10) * kWidth + 10])
      << "the halo left of it";
  EXPECT_EQ(with[size_t(10) * kWidth + 26], without[size_t(10) * kWidth + 26]) << "beyond the halo";
  for (uint16_t p : with) EXPECT_FALSE(p & 0x8000) << "no marker left";
}

// The glow faces walked and their stamps stamped in bands: a halo reaching across every band's
// edges, beside a nearer face that cuts into it, as on one thread.
TEST_F(GlowFrameTest, AHaloDrawnInBandsIsTheHaloOfOneThread) {
  TestFace aside(&cover_, {{{14, 11}, {30, 11}, {14, 23}}});
  ASSERT_EQ(renderWorkers().resize(1), 1u);
  const std::vector<uint16_t> alone = render(true, aside);
  // Reads the buffer through the object at each call, because every frame clears and widens the
  // dirty rectangle anew.
  const auto reach = [this] {
    const GlowDistBuffer& b = *glow_.GlowBuffer;
    return std::array<int32_t, 4>{b.MinX, b.MaxX, b.MinY, b.MaxY};
  };
  const std::array<int32_t, 4> reachAlone = reach();
  // The triangle spans columns 12 to 18 and rows 8 to 14, and a halo 7 pixels wide adds 3 on each
  // side.
  EXPECT_EQ(reachAlone, (std::array<int32_t, 4>{9, 21, 5, 17}));
  // Guards the comparisons below: without a visible halo, equal frames would prove nothing about
  // the bands.
  ASSERT_NE(alone, render(false, aside));
  for (const uint32_t threads : {2u, 3u, 8u}) {
    ASSERT_EQ(renderWorkers().resize(threads), threads);
    EXPECT_EQ(render(true, aside), alone) << threads << " threads";
    EXPECT_EQ(reach(), reachAlone) << threads << " threads";
  }
  // The workers are shared beyond this test, so the count goes back to one.
  renderWorkers().resize(1);
}

// The collected entries near to far over a state the main pass could leave: a point whose saved
// pixel is a glow marker lies inside a nearer glowing face of one object and a farther one of
// another. Taken one at a time, the nearer face walks while the point's marker is there, the
// point puts the marker back, and the farther face stamps it; so on any thread count.
TEST_F(GlowFrameTest, APointThatPutsAGlowMarkerBackFallsBetweenTheFacesAroundIt) {
  // Copied before glow_ is first readied, while it has no buffer or mask; a later copy would have
  // both objects claim the same ones. The new colour then gives it a buffer of its own.
  ObjectEntity other = glow_;
  other.Color = 0x0000FFFF;
  TestFace nearer(&other, {{{6, 6}, {16, 6}, {6, 16}}});
  TestFace farther(&glow_, {{{8, 8}, {20, 8}, {8, 20}}});
  LightEntity point{};
  point.Kind = XELK_KindLight;
  point.ScreenX = point.ScreenY = 9.5f;
  point.SavedPixel = 0xFF00;
  std::fill(frame_.pixels().begin(), frame_.pixels().end(), rgb15(4, 4, 4));
  XELK_RenderPhase = XELK_PhaseMain;
  // In the main phase these calls leave the glow markers that the same calls look for in the
  // collected phase. The farther face goes first so that the nearer one lies over it.
  XELK_RGB15GlowFace(&farther.face);
  XELK_RGB15GlowFace(&nearer.face);
  frame_.pixel(9, 9) = 0xFD00;
  const std::vector<uint16_t> start = frame_.pixels();

  Scene& scene = frame_.scene();
  XView& view = frame_.view();
  std::array<DeepEntry, 3> entries{};
  DeepEntry* const postBuffer = scene.PostBuffer;
  scene.PostBuffer = entries.data();
  scene.PostCapacity = uint32_t(entries.size());
  struct Result {
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> farther, nearer;
  };
  const auto collect = [&](bool oneAtATime) {
    frame_.pixels() = start;
    glow_.SurfaceFlags = other.SurfaceFlags = SFGlow;
    // Without a new glow frame the buffers would still count as cleared and keep the distances of
    // the previous run.
    startGlowFrame(scene, view);
    XELK_RenderPhase = XELK_PhaseCollected;
    if (oneAtATime) {
      readyAndClear(scene, other, view);
      XELK_RGB15GlowFace(&nearer.face);
      // Must run between the two faces: earlier, the nearer face would find the glow marker and
      // stamp this pixel; later, the farther one would miss it.
      unmarkIfVisible(chunkyIndex(point.ScreenX, point.ScreenY), point.SavedPixel);
      readyAndClear(scene, glow_, view);
      XELK_RGB15GlowFace(&farther.face);
    } else {
      PostEntries post(scene);
      // Appended farthest first, the reverse of the order taken by hand above, because the
      // collected entries run from near to far.
      post.append({kEntryGlowFace, 0.0f, &farther.face});
      post.append({kEntryLight, 0.0f, &point});
      post.append({kEntryGlowFace, 0.0f, &nearer.face});
      runCollectedEntries(scene, view, post);
    }
    // Copied out because the next run clears and stamps the same buffers again.
    const auto dist = [](const ObjectEntity& o) {
      return std::vector<uint8_t>(o.GlowBuffer->Dist, o.GlowBuffer->Dist + kWidth * kHeight);
    };
    return Result{frame_.pixels(), dist(glow_), dist(other)};
  };
  const Result alone = collect(true);
  ASSERT_NE(glow_.GlowBuffer, other.GlowBuffer);
  EXPECT_EQ(alone.farther[size_t(9) * kWidth + 9], 255) << "the point's pixel, the farther's";
  // Neighbouring stamps may still leave a halo value here, so the check only rules out the full
  // 255 of a pixel the face stamped itself.
  EXPECT_NE(alone.nearer[size_t(9) * kWidth + 9], 255);
  for (const uint32_t threads : {1u, 3u, 8u}) {
    ASSERT_EQ(renderWorkers().resize(threads), threads);
    const Result banded = collect(false);
    EXPECT_EQ(banded.pixels, alone.pixels) << threads << " threads";
    EXPECT_EQ(banded.farther, alone.farther) << threads << " threads";
    EXPECT_EQ(banded.nearer, alone.nearer) << threads << " threads";
  }
  renderWorkers().resize(1);
  scene.PostBuffer = postBuffer;
  // The fixture releases only glow_, and this object ends with the test body, so its buffer and
  // mask are released here.
  XELK_FreeGlowDistBuffer(&scene, &other);
  XELK_free(other.GlowMask);
}

}  // namespace

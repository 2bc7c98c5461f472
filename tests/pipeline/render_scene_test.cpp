/*
 * Runs XELK_RenderScene over depth lists, views and pixel buffers built by hand, then checks which
 * faces reach the recorder, in what order, and what becomes of the pixels. No transform runs here,
 * so the fixture writes the global frame state itself, and a test that switches the colour model
 * switches the pixel sizes with it. Most tests queue faces, render and read the recorded faces
 * back; the blend tests queue none and compare the two buffers instead.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "pipeline/publish_render_state.h"
#include "scene/render_state.h"
#include "tests/support/face_recorder.h"
#include "xelk/color_model.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

namespace {

// A frame whose depth list is laid out by hand: faces wholly inside a 32 x 16 view, each
// labelled through its StencilStep, which reaches the rasterizer unchanged.
class RenderSceneTest : public ::testing::Test {
 protected:
  // The corners land at (0, 0), (5, 0) and (0, 5) at depth 10, between the near distance 1 and the
  // far distance 1000, so no face needs clipping. The view repeats the published pixel size,
  // without which the render would refuse it.
  RenderSceneTest() {
    XELK_RenderColorModel = XELK_CLUT8;
    XELK_PixelSize = XELK_ChunkyPixelSize = 1;
    XELK_ChunkyWidth = 32, XELK_ChunkyHeight = 16;
    XELK_ChunkyWidth2 = 16, XELK_ChunkyHeight2 = 8;
    XELK_NearPlaneDistance1 = XELK_NearPlaneDistance2 = XELK_NearPlaneDistance = 1.0f;
    XELK_FarPlaneDistance1 = XELK_FarPlaneDistance = 1000.0f;
    for (Vertex& v : corners_) v.CamPos[2] = 10.0f;
    corners_[1].ScreenX = 5.0f;
    corners_[2].ScreenY = 5.0f;
    view_.Width = 32;
    view_.Height = 16;
    view_.PixelSize = 1;
  }

  // The label is also the index into faces_, so it must be below 8. Adding a label twice lists the
  // same face twice.
  void addFace(uint8_t label, uint32_t type = 1) {
    Face& f = faces_.at(label);
    for (int i = 0; i < 3; ++i) f.Vert[i] = &corners_[i];
    f.Owner = &owner_;
    f.StencilStep = label;
    entries_.push_back({type, 0.0f, &f});
  }

  void render() {
    // Set just before the call, because a push_back may have moved the storage of entries_.
    scene_.DeepBuffer = entries_.data();
    scene_.DeepCount = static_cast<uint32_t>(entries_.size());
    XELK_RenderScene(&scene_, nullptr, &view_);
  }

  std::vector<uint8_t> labels() const {
    std::vector<uint8_t> out;
    for (const RecordedFace& f : recorder_.faces()) out.push_back(f.stencilStep);
    return out;
  }

  FaceRecorder recorder_;
  ObjectEntity owner_{};
  LightEntity light_{};
  Vertex corners_[3]{};
  std::array<Face, 8> faces_{};
  std::vector<DeepEntry> entries_;
  Scene scene_{};
  XView view_{};
};

TEST_F(RenderSceneTest, DrawsFaceEntriesInListOrderAndNothingElse) {
  addFace(3);
  entries_.push_back({2, 0.0f, &light_});
  // Type 5 has bit 0 set like type 1 and is drawn; types 2 and 4 lack it and are passed over.
  addFace(1, 5);
  entries_.push_back({4, 0.0f, &faces_[6]});
  addFace(2);
  entries_.push_back({1, 0.0f, &faces_[7]});  // beyond DeepCount
  scene_.DeepBuffer = entries_.data();
  // Six entries exist and the count stops before the last, so this test cannot use render(), which
  // counts the whole list.
  scene_.DeepCount = 5;
  XELK_RenderScene(&scene_, nullptr, &view_);
  EXPECT_EQ(labels(), (std::vector<uint8_t>{3, 1, 2}));
  EXPECT_EQ(XELK_RenderPhase, XELK_PhaseGlowTint);
}

TEST_F(RenderSceneTest, FogModeAddsTheFogBitToEveryFace) {
  owner_.SurfaceFlags = SFTxt | SFGur;
  addFace(1);
  // The mode sits in bits 12 and 13, so mode 3 gives 0x3000; the three nonzero modes are expected
  // to add the same XELK_RTFog.
  for (uint32_t fogMode : {0u, 1u, 2u, 3u}) {
    recorder_.clear();
    scene_.Flags = fogMode << 12 | 0x00030000;  // the fog's own distances do not matter here
    render();
    ASSERT_EQ(recorder_.faces().size(), 1u);
    const uint32_t fog = fogMode ? uint32_t{XELK_RTFog} : 0;
    EXPECT_EQ(recorder_.faces()[0].index, (SFTxt | SFGur) | fog) << fogMode;
    EXPECT_EQ(XELK_RenderTypeMask, fog) << fogMode;
  }
}

TEST_F(RenderSceneTest, EmptyDepthListDrawsNothing) {
  render();
  EXPECT_TRUE(recorder_.faces().empty());
  EXPECT_EQ(XELK_RenderPhase, XELK_PhaseGlowTint);
}

struct Rgb {
  uint16_t r, g, b;
};

uint16_t pixel(Rgb c) { return static_cast<uint16_t>(c.r << 10 | c.g << 5 | c.b); }

TEST_F(RenderSceneTest, BlendModeMovesEachRgb15Channel15Of32TowardsTheNewFrame) {
  XELK_RenderColorModel = XELK_RGB15;
  XELK_PixelSize = XELK_ChunkyPixelSize = view_.PixelSize = 2;
  const struct {
    Rgb shown, fresh;
  } cases[] = {
      {{0, 0, 0}, {31, 31, 31}},  {{31, 31, 31}, {0, 0, 0}}, {{0, 31, 0}, {31, 0, 31}},
      {{10, 20, 31}, {31, 0, 5}}, {{5, 5, 5}, {4, 4, 4}},    {{17, 3, 29}, {17, 3, 29}},
  };
  std::vector<uint16_t> shown, fresh;
  for (const auto& c : cases) {
    shown.push_back(pixel(c.shown));
    fresh.push_back(pixel(c.fresh));
  }
  view_.Width = static_cast<uint32_t>(shown.size());
  view_.Height = 1;
  view_.Flags = XViewBlend;
  view_.Chunky = view_.Buffer1 = shown.data();
  view_.Buffer2 = fresh.data();
  render();
  // Rounding goes down, so falling channels move further than rising ones: 0 to 31 adds
  // floor(14.53) = 14, 31 to 0 subtracts 15 and gives 16, and 5 to 4 arrives in one step.
  auto toward = [](uint16_t from, uint16_t to) {
    return static_cast<uint16_t>(from + std::floor(15.0 * (to - from) / 32.0));
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Rgb o = cases[i].shown, n = cases[i].fresh;
    const Rgb expected{toward(o.r, n.r), toward(o.g, n.g), toward(o.b, n.b)};
    EXPECT_EQ(shown[i], pixel(expected)) << i;
    EXPECT_EQ(fresh[i], pixel(n)) << i;
  }
  EXPECT_EQ(shown[0], pixel({14, 14, 14}));
  EXPECT_EQ(shown[1], pixel({16, 16, 16}));
}

// On every number of render threads, each blending a band of the rows.
TEST_F(RenderSceneTest, BlendModeTakesEveryClut8PenFromTheMixTable) {
  std::vector<uint8_t> mix(65536);
  // Modulo 256 an entry is 7 * shown + 3 * fresh, so swapped indices are noticed: shown 2 with
  // fresh 1 gives 17, the reverse gives 13.
  for (size_t i = 0; i < mix.size(); ++i) mix[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 3);
  std::vector<uint8_t> before(32 * 16), fresh(32 * 16);
  for (size_t i = 0; i < before.size(); ++i) {
    before[i] = static_cast<uint8_t>(i);
    fresh[i] = static_cast<uint8_t>(255 - i * 3);
  }
  for (const uint32_t threads : {1u, 3u, 16u}) {
    // The blend writes its result into Buffer1, so each thread count starts from a new copy.
    std::vector<uint8_t> shown = before;
    view_.Flags = XViewBlend;
    view_.Chunky = view_.Buffer1 = shown.data();
    view_.Buffer2 = fresh.data();
    view_.MixLUT = mix.data();
    ASSERT_EQ(XELK_SetRenderThreads(threads), threads);
    render();
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i], mix[fresh[i] * 256 + before[i]]) << threads << " threads, pixel " << i;
    }
  }
  // The thread count outlives the fixture, so it is put back for the tests that follow.
  XELK_SetRenderThreads(1);
}

TEST_F(RenderSceneTest, ViewOutsideBlendModeIsLeftAsDrawn) {
  std::vector<uint8_t> pixels(32 * 16, 9);
  view_.Chunky = pixels.data();
  render();
  EXPECT_EQ(pixels, std::vector<uint8_t>(32 * 16, 9));
}

}  // namespace

namespace {

// A view of one model's pixels is never drawn into as the other's: the render returns at once,
// drawing no face, blending nothing and leaving the render state as it was.
TEST_F(RenderSceneTest, AViewOrFrameOfAnotherPixelSizeIsRefused) {
  // The model stays at one byte a pixel, so the pairs cover the view differing alone, both
  // differing, and the published size differing alone.
  const struct {
    uint32_t viewPixelSize, publishedPixelSize;
  } cases[] = {{2, 1}, {2, 2}, {1, 2}};
  for (const auto& c : cases) {
    recorder_.clear();
    std::vector<uint8_t> shown(32 * 16 * 2, 5), fresh(32 * 16 * 2, 9);
    view_.PixelSize = c.viewPixelSize;
    XELK_ChunkyPixelSize = c.publishedPixelSize;
    view_.Flags = XViewBlend;
    view_.Chunky = view_.Buffer1 = shown.data();
    view_.Buffer2 = fresh.data();
    addFace(1);
    // A completed render leaves XELK_PhaseGlowTint, so finding this value afterwards shows that no
    // phase was started.
    XELK_RenderPhase = XELK_PhaseShadowApply;
    scene_.Flags = 1u << 12;
    XELK_RenderTypeMask = 0;
    render();
    EXPECT_TRUE(recorder_.faces().empty()) << c.viewPixelSize << " / " << c.publishedPixelSize;
    EXPECT_EQ(shown, std::vector<uint8_t>(32 * 16 * 2, 5));
    EXPECT_EQ(XELK_RenderPhase, XELK_PhaseShadowApply);
    EXPECT_EQ(XELK_RenderTypeMask, 0u);
  }
  view_.PixelSize = XELK_ChunkyPixelSize = 1;
  view_.Flags = 0;
  render();
  // Each refused case queued one more entry for the same face, so with matching sizes three faces
  // are drawn.
  EXPECT_EQ(recorder_.faces().size(), 3u);
}

}  // namespace

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "pipeline/clip_code.h"
#include "pipeline/shadow_darkening.h"
#include "raster/shadow/inverse_depth_spans.h"
#include "raster/shadow/quad_faces.h"
#include "scene/heap_hook.h"
#include "scene/render_state.h"
#include "tests/shadow/shadow_scene.h"
#include "tests/support/chunky_frame.h"
#include "tests/support/counting_heap.h"
#include "tests/support/scoped_global.h"

namespace {

using shadow_test::ShadowScene;

// The two passes' buffers, 16 x 8, published as the render state's depth buffer and as the
// 8-bit buffer the stencil pass writes through.
class ShadowPassTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 16, kHeight = 8;

  ShadowPassTest() {
    depth_.fill(kNothing);
    XELK_ZBuffer = depth_.data();
    XELK_Chunky8 = stencil_.data();
  }
  ~ShadowPassTest() override { XELK_ZBuffer = nullptr; }

  static constexpr float kNothing = 1e-30f;
  ScopedGlobal<int32_t> width_{XELK_ChunkyWidth, kWidth};
  ScopedGlobal<int32_t> height_{XELK_ChunkyHeight, kHeight};
  ScopedGlobal<uint8_t*> chunky_{XELK_Chunky8};
  std::array<float, kWidth * kHeight> depth_{};
  std::array<uint8_t, kWidth * kHeight> stencil_{};
};

// Covers pixels (2..6, 1..5) and more of the upper-left triangle at depth z.
std::array<Corner, 3> triangleAt(float z) {
  return {Corner{1.5f, 0.5f, 0, 0, 0, 0, z}, Corner{9.5f, 0.5f, 0, 0, 0, 0, z},
          Corner{1.5f, 6.5f, 0, 0, 0, 0, z}};
}

TEST_F(ShadowPassTest, DepthPassKeepsTheNearestInverseDepth) {
  TestFace far(nullptr, triangleAt(20));
  TestFace near(nullptr, triangleAt(4));
  XELK_Shadow1Face(&near.face);
  XELK_Shadow1Face(&far.face);  // drawn later, but farther: it loses
  EXPECT_FLOAT_EQ(depth_[1 * kWidth + 2], 0.25f);
  EXPECT_FLOAT_EQ(depth_[5 * kWidth + 2], 0.25f);
  EXPECT_EQ(depth_[0], kNothing);               // above the top edge
  EXPECT_EQ(depth_[7 * kWidth + 2], kNothing);  // below the bottom corner
  for (uint8_t s : stencil_) EXPECT_EQ(s, 0u);
}

TEST_F(ShadowPassTest, DepthIsInterpolatedAsInverseDepth) {
  TestFace slope(nullptr, {Corner{0, 0, 0, 0, 0, 0, 1}, Corner{15, 0, 0, 0, 0, 0, 4},
                           Corner{0, 7, 0, 0, 0, 0, 1}});
  XELK_Shadow1Face(&slope.face);
  // Along the top row w runs from 1 at x 0 to 0.25 at x 15.
  EXPECT_FLOAT_EQ(depth_[0], 1.0f);
  EXPECT_NEAR(depth_[5], 1.0f - 5 * 0.75f / 15, 1e-5);
}

TEST_F(ShadowPassTest, StencilPassCountsOnlyInFrontOfTheSurfaceAndLeavesTheDepth) {
  TestFace wall(nullptr, {Corner{0, 0, 0, 0, 0, 0, 10}, Corner{7.5f, 0, 0, 0, 0, 0, 10},
                          Corner{0, 7, 0, 0, 0, 0, 10}});
  XELK_Shadow1Face(&wall.face);  // a surface at depth 10 over the left half
  const std::array<float, kWidth* kHeight> depthBefore = depth_;
  TestFace front(nullptr, triangleAt(5));
  TestFace behind(nullptr, triangleAt(50));
  front.face.StencilStep = 1;
  behind.face.StencilStep = 255;
  XELK_Shadow2Face(&front.face);
  XELK_Shadow2Face(&behind.face);
  EXPECT_EQ(depth_, depthBefore);
  EXPECT_EQ(stencil_[1 * kWidth + 2], 1u);  // on the wall: only the face in front counts
  // Off the wall nothing is there (the cleared depth): both faces lie in front of it.
  EXPECT_EQ(stencil_[1 * kWidth + 9], 0u);
  EXPECT_EQ(stencil_[1 * kWidth + 8], 0u);
}

TEST_F(ShadowPassTest, CounterRunsModulo256) {
  TestFace face(nullptr, triangleAt(5));
  face.face.StencilStep = 1;
  for (int i = 0; i < 255; ++i) XELK_Shadow2Face(&face.face);
  EXPECT_EQ(stencil_[1 * kWidth + 2], 255u);  // shadowed
  XELK_Shadow2Face(&face.face);
  EXPECT_EQ(stencil_[1 * kWidth + 2], 0u);  // 256 front faces: not shadowed
}

TEST_F(ShadowPassTest, FaceOfNoAreaDrawsNothing) {
  TestFace line(nullptr, {Corner{1, 1, 0, 0, 0, 0, 5}, Corner{5, 3, 0, 0, 0, 0, 5},
                          Corner{9, 5, 0, 0, 0, 0, 5}});
  line.face.StencilStep = 1;
  XELK_Shadow1Face(&line.face);
  XELK_Shadow2Face(&line.face);
  for (float d : depth_) EXPECT_EQ(d, kNothing);
  for (uint8_t s : stencil_) EXPECT_EQ(s, 0u);
}

// Rows passed over at once leave w where stepping it row by row leaves it, bit for bit: steps
// that add the same amount for thousands of rows, steps that cross a binade every few rows or at
// once, steps half a spacing (ties), values that reach zero, subnormal ones and ones that are no
// number.
TEST(InverseDepthRows, SkippedRowsLeaveWAsSteppingDoes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    float w, step;
  } cases[] = {
      {"far to near", 1.0f / 4000, 1e-8f},
      {"near to far", 1.0f / 40, -3e-6f},
      {"a binade every few rows", 1.0f, 0.37f},
      {"each addition a tie", 1.0f, 0x1p-24f},
      {"three halves of the spacing", 3.0f, 3 * 0x1p-23f},
      {"down through zero", 0.01f, -0.0007f},
      {"subnormal", 0x1p-140f, 0x1p-149f},
      {"no step", 0.5f, 0.0f},
      {"a step below half the spacing", 0.75f, 0x1p-30f},
      {"no number", nan, 1e-6f},
      {"a step of no number", 0.5f, nan},
  };
  std::mt19937 random(7);
  for (const auto& c : cases) {
    for (const int32_t rows : {0, 1, 2, 3, 17, 255, 1079, 4000}) {
      for (int repeat = 0; repeat < 4; ++repeat) {
        const float w = c.w * (repeat == 0 ? 1.0f : 1.0f + float(random() % 1000) / 997.0f);
        InverseDepthSpans<ShadowPass::Depth> stepped{true, w, c.step, 0, 0};
        InverseDepthSpans<ShadowPass::Depth> skipped = stepped;
        for (int32_t r = 0; r < rows; ++r) stepped.nextRow();
        skipped.skipRows(rows);
        EXPECT_EQ(std::bit_cast<uint32_t>(skipped.row), std::bit_cast<uint32_t>(stepped.row))
            << c.what << ", " << rows << " rows from " << w;
      }
    }
  }
}

struct ClipCase {
  float x, y;
  uint16_t code;
};

TEST(ShadowQuadVertices, ClipCodesLeaveTheLastColumnAndRowInside) {
  ScopedGlobal<int32_t> width(XELK_ChunkyWidth, 16);
  ScopedGlobal<int32_t> height(XELK_ChunkyHeight, 8);
  const ClipCase cases[] = {
      {15.0f, 7.0f, 0},
      {0.0f, 0.0f, 0},
      {15.001f, 3, kClipRight},
      {-0.001f, 3, kClipLeft},
      {3, -0.5f, kClipTop},
      {3, 7.25f, kClipBottom},
      {-4, 90, kClipLeft | kClipBottom},
      {40, -1, kClipRight | kClipTop},
  };
  for (const ClipCase& c : cases) {
    const ShadowQuad quad{{{c.x, c.y, 3}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
    const std::array<Vertex, 4> v = quadVertices(quad);
    EXPECT_EQ(v[0].ClipCode, c.code) << c.x << ", " << c.y;
    EXPECT_EQ(v[0].CamPos[2], 3.0f);
  }
}

// A face wound the way the scene transform keeps as front-facing counts -1, the other way +1.
TEST(ShadowQuadVertices, WindingGivesTheStep) {
  Vertex a{}, b{}, c{};
  a.ScreenX = 0, a.ScreenY = 0;
  b.ScreenX = 0, b.ScreenY = 4;
  c.ScreenX = 4, c.ScreenY = 0;  // counter-clockwise on the screen (y runs down)
  EXPECT_EQ(stencilStepOf(a, b, c), 255u);
  EXPECT_EQ(stencilStepOf(a, c, b), 1u);
  EXPECT_EQ(stencilStepOf(a, a, b), 1u);  // no area: the test's equality counts +1
}

// What a shadow frame leaves: the mask in the view's buffers, the stencil over the drawn
// picture blackened with the pen nearest black (CLUT8) or pixel 0 (RGB15), and nothing else
// black.
template <typename Pixel>
void expectBlackExactlyUnderTheStencil(const ShadowScene& s, Pixel black) {
  const auto* pixels = static_cast<const Pixel*>(s.view->Chunky);
  size_t shadowed = 0;
  for (size_t i = 0; i < size_t{s.view->Width} * s.view->Height; ++i) {
    const bool set = s.view->StencilBuffer[i] != 0;
    shadowed += set;
    EXPECT_EQ(pixels[i] == black, set) << i;
  }
  EXPECT_GT(shadowed, 20u);
}

TEST(ShadowFrame, StencilPixelsBecomeThePenNearestBlackInCLUT8) {
  ShadowScene s(XELK_CLUT8, 96, 64);
  s.camera->Position[0] = 2.5f, s.camera->Position[1] = -3, s.camera->Position[2] = 2;
  s.frame();
  ASSERT_NE(s.view->ZBuffer, nullptr);
  ASSERT_NE(s.view->StencilBuffer, nullptr);
  EXPECT_EQ(XELK_ZBuffer, s.view->ZBuffer);
  EXPECT_EQ(XELK_StencilBuffer, s.view->StencilBuffer);
  expectBlackExactlyUnderTheStencil<uint8_t>(s, shadow_test::kBlackPen);
}

TEST(ShadowFrame, StencilPixelsBecomeZeroInRGB15) {
  ShadowScene s(XELK_RGB15, 96, 64);
  s.camera->Position[0] = 2.5f, s.camera->Position[1] = -3, s.camera->Position[2] = 2;
  s.frame();
  expectBlackExactlyUnderTheStencil<uint16_t>(s, 0);
}

TEST(ShadowFrame, OtherColourModelsAreNotDarkened) {
  ShadowScene s(XELK_RGB15, 96, 64);
  s.frame();
  std::vector<uint8_t> stencil(size_t{96} * 64, 1);
  std::vector<uint8_t> pixels(stencil.size(), 7);
  ScopedGlobal<uint8_t*> published(XELK_StencilBuffer, stencil.data());
  ScopedGlobal<uint8_t*> chunky8(XELK_Chunky8, pixels.data());
  ScopedGlobal<uint32_t> model(XELK_RenderColorModel, 2);
  ShadowDarkening(*s.scene, *s.view).rows(0, 64);
  for (uint8_t p : pixels) EXPECT_EQ(p, 7u);
}

TEST(ShadowFrame, ShadowsOffFreesTheMaskAndEveryVolume) {
  CountingHeap heap;
  {
    ShadowScene s(XELK_CLUT8, 96, 64);
    s.frame();
    const float* depth = s.view->ZBuffer;
    const uint8_t* stencil = s.view->StencilBuffer;
    const ShadowVolume* volume = s.light->ShadowVolume;
    ASSERT_NE(volume, nullptr);
    const ShadowQuad* quads = volume->Quads;
    s.frame();  // shadows stay on: the buffers are kept
    EXPECT_EQ(s.view->ZBuffer, depth);
    EXPECT_EQ(s.view->StencilBuffer, stencil);
    EXPECT_FALSE(heap.isLive(quads));  // the volumes are rebuilt every frame

    s.scene->Flags &= ~SceneShadows;
    s.frame();
    EXPECT_EQ(s.view->ZBuffer, nullptr);
    EXPECT_EQ(s.view->StencilBuffer, nullptr);
    EXPECT_EQ(XELK_ZBuffer, nullptr);
    EXPECT_EQ(XELK_StencilBuffer, nullptr);
    EXPECT_EQ(s.light->ShadowVolume, nullptr);
    EXPECT_TRUE(heap.isLive(s.cube->Edges));  // kept for the life of the object
  }
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

// The counting heap, but blocks of one size are refused.
class RefusingOneSize final : public HeapHook {
 public:
  RefusingOneSize(CountingHeap& heap, uint32_t refused) : heap_(heap), refused_(refused) {
    installHeapHook(this);
  }
  ~RefusingOneSize() { installHeapHook(&heap_); }
  RefusingOneSize(const RefusingOneSize&) = delete;
  RefusingOneSize& operator=(const RefusingOneSize&) = delete;

  void* allocate(uint32_t size) override {
    return size == refused_ ? nullptr : heap_.allocate(size);
  }
  void release(void* block) override { heap_.release(block); }

 private:
  CountingHeap& heap_;
  uint32_t refused_;
};

std::vector<uint16_t> pixelsOf(const ShadowScene& s) {
  const auto* p = static_cast<const uint16_t*>(s.view->Chunky);
  return {p, p + size_t{s.view->Width} * s.view->Height};
}

// What cannot be had drops only what needed it: without a stencil the frame is drawn without
// shadows, without the edge array the cube casts none.
TEST(ShadowFrame, WhatCannotBeAllocatedDropsOnlyWhatNeedsIt) {
  CountingHeap heap;
  {
    ShadowScene s(XELK_RGB15, 96, 64);
    s.scene->Flags &= ~SceneShadows;
    s.frame();
    const std::vector<uint16_t> unshadowed = pixelsOf(s);
    s.scene->Flags |= SceneShadows;
    {
      RefusingOneSize noStencil(heap, 96 * 64);
      s.frame();
    }
    EXPECT_EQ(XELK_StencilBuffer, nullptr);
    EXPECT_EQ(pixelsOf(s), unshadowed);
    EXPECT_NE(s.light->ShadowVolume, nullptr);
  }
  {
    ShadowScene s(XELK_RGB15, 96, 64);
    {
      RefusingOneSize noEdges(heap, 3 * 12 * sizeof(Edge));
      s.frame();
    }
    EXPECT_EQ(s.cube->Edges, nullptr);
    EXPECT_EQ(s.light->ShadowVolume, nullptr);
    s.frame();  // the next frame builds them
    EXPECT_NE(s.light->ShadowVolume, nullptr);
  }
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

// A quad whose far corner has no place on the border (infinite): its other face still counts,
// the face with that corner is left out.
TEST(ShadowFrame, FaceWithAnInfiniteFarCornerIsLeftOut) {
  ShadowScene s(XELK_RGB15, 96, 64);
  s.frame();
  XELK_RemoveShadowVolumes(s.scene);
  s.scene->DeepCount = 0;  // no surfaces: every quad pixel lies in front of the cleared depth
  auto* volume = static_cast<ShadowVolume*>(XELK_calloc(1, sizeof(ShadowVolume)));
  volume->QuadCount = 1;
  volume->Quads = static_cast<ShadowQuad*>(XELK_calloc(1, sizeof(ShadowQuad)));
  const float inf = std::numeric_limits<float>::infinity();
  *volume->Quads = ShadowQuad{{{10, 10, 5}, {30, 10, 5}, {30, 40, 5}, {inf, 40, 5}}};
  s.light->ShadowVolume = volume;
  XELK_CreateShadowMask(s.scene, s.view);
  const uint8_t* stencil = s.view->StencilBuffer;
  EXPECT_NE(stencil[20 * 96 + 27], 0u);  // inside (c0, c1, c2)
  EXPECT_EQ(stencil[30 * 96 + 12], 0u);  // inside (c0, c2, c3) only
}

}  // namespace

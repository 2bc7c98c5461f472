#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/shadow/shadow_scene.h"
#include "tests/support/counting_heap.h"

namespace {

using shadow_test::ShadowScene;

class ShadowFramesTest : public ::testing::TestWithParam<uint32_t> {};

// 100 frames with the camera moving from where it sees the cube's shadow on the floor down into
// that shadow just behind the cube (the shadow volume then crosses the near distance), the view
// resized half-way and shadows switched off for a few frames: every block the engine made is freed
// once, and the sanitizer build sees every access.
TEST_P(ShadowFramesTest, CameraWalksThroughTheShadow) {
  CountingHeap heap;
  {
    ShadowScene s(GetParam(), 96, 64);
    uint32_t shadowedFrames = 0;
    for (uint32_t frame = 0; frame < 100; ++frame) {
      const float t = static_cast<float>(frame) / 99.0f;
      s.camera->Position[0] = 2.5f - 1.3f * t;
      s.camera->Position[1] = -3.0f + 4.0f * t;
      s.camera->Position[2] = 2.0f + 11.3f * t;
      if (frame == 50) {
        const TagItem tags[] = {{XELKT_XViewWidth, 80}, {XELKT_XViewHeight, 50}, {TAG_DONE, 0}};
        ASSERT_EQ(XELK_UpdateXViewA(s.view, tags), 1u);
      }
      if (frame == 70) s.scene->Flags &= ~SceneShadows;
      if (frame == 75) s.scene->Flags |= SceneShadows;
      s.frame();
      if (s.view->StencilBuffer == nullptr) continue;
      for (size_t i = 0; i < size_t{s.view->Width} * s.view->Height; ++i) {
        if (s.view->StencilBuffer[i] != 0) {
          ++shadowedFrames;
          break;
        }
      }
    }
    EXPECT_GT(shadowedFrames, 10u);
  }
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

INSTANTIATE_TEST_SUITE_P(Models, ShadowFramesTest, ::testing::Values(XELK_CLUT8, XELK_RGB15),
                         [](const auto& info) {
                           return std::string(info.param == XELK_CLUT8 ? "CLUT8" : "RGB15");
                         });

}  // namespace

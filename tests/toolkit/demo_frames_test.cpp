// The whole demo, every after-pass included, over 200 frames of its orbit in both colour models:
// each frame keeps its post buffer within the capacity the scene counted (the two spare entries
// and everything after the last one collected are never written) and leaves no glow or
// visibility marker in the picture. Run under the sanitizers it is also the memory check of
// those frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "toolkit/demo_scene.h"
#include "xelk/color_model.h"
#include "xelk/module_files.h"
#include "xelk/module_host.h"
#include "xelk/scene.h"

namespace {

constexpr uint32_t kFrames = 200, kWidth = 160, kHeight = 120;
constexpr uint32_t kUnwritten = 0xEEEEEEEE;

class DemoFrames : public ::testing::TestWithParam<uint32_t> {};

TEST_P(DemoFrames, KeepThePostBufferWithinItsCapacityAndLeaveNoMarkers) {
  const uint32_t model = GetParam();
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  xelk::tools::DemoScene demo(engine, kWidth, kHeight, kFrames, model);
  Scene* scene = demo.scene();
  ASSERT_NE(scene->PostBuffer, nullptr);
  const uint32_t room = scene->PostCapacity + 2;
  uint32_t mostCollected = 0;
  for (uint32_t frame = 0; frame < kFrames; ++frame) {
    for (uint32_t i = 0; i < room; ++i) scene->PostBuffer[i] = {kUnwritten, 0.0f, nullptr};
    demo.setFrame(frame);
    demo.render();
    uint32_t collected = 0;
    while (collected < room && scene->PostBuffer[collected].Type != kUnwritten) ++collected;
    for (uint32_t i = collected; i < room; ++i) {
      ASSERT_EQ(scene->PostBuffer[i].Type, kUnwritten) << "frame " << frame << ", entry " << i;
    }
    ASSERT_LE(collected, scene->PostCapacity) << "frame " << frame;
    mostCollected = std::max(mostCollected, collected);
    const size_t pixels = size_t{kWidth} * kHeight;
    size_t markers = 0;
    for (size_t i = 0; i < pixels; ++i) {
      markers += model == XELK_CLUT8 ? demo.pens()[i] >= 253 : (demo.pixels16()[i] & 0x8000) != 0;
    }
    ASSERT_EQ(markers, 0u) << "frame " << frame;
  }
  EXPECT_GT(mostCollected, 0u) << "the glowing orb's faces and the flare's light are collected";
}

INSTANTIATE_TEST_SUITE_P(BothModels, DemoFrames, ::testing::Values(XELK_CLUT8, XELK_RGB15),
                         [](const auto& info) {
                           return info.param == XELK_CLUT8 ? "CLUT8" : "RGB15";
                         });

}  // namespace

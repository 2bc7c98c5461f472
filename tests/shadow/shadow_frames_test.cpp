#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "pipeline/deep_entry_type.h"
#include "tests/shadow/shadow_scene.h"
#include "tests/support/counting_heap.h"
#include "tests/support/model_map.h"
#include "tests/volume/volume_fixture.h"
#include "xelk/map.h"
#include "xelk/volume.h"

namespace {

using shadow_test::ShadowScene;

class ShadowFramesTest : public ::testing::TestWithParam<uint32_t> {};

// 100 frames of the cube casting its shadow, a smoke volume beside it and a floor/sky
// background, with the camera moving from where it sees the shadow on the floor down into that
// shadow just behind the cube and into the smoke (the shadow volume and the slices then cross
// the near distance); the view is resized half-way and shadows are off for a few frames. Every
// block the engine made is freed once, and the sanitizer build sees every access.
TEST_P(ShadowFramesTest, CameraMovesThroughTheShadowAndTheVolume) {
  CountingHeap heap;
  ModelMap plane(8, 8, GetParam(), [](uint32_t row, uint32_t col) {
    return std::pair<uint8_t, uint16_t>((row / 32 + col / 32) % 2,
                                        static_cast<uint16_t>(row << 5 | col >> 3));
  });
  {
    ShadowScene s(GetParam(), 96, 64);
    s.scene->Flags |= 4u << 8;  // floor and sky
    s.scene->FloorMap = s.scene->SkyMap = &plane.map;
    s.scene->BackValue = 30;
    s.scene->BackDetail = 2;
    const TagItem kind[] = {{XELKT_EntityKind, XELK_KindVolume},
                            {XELKT_EntityScene, reinterpret_cast<uintptr_t>(s.scene)},
                            {TAG_DONE, 0}};
    auto* smoke = static_cast<VolumeEntity*>(XELK_NewEntityA(kind));
    ASSERT_NE(smoke, nullptr);
    smoke->Scale[0] = smoke->Scale[1] = smoke->Scale[2] = 1;
    smoke->Position[0] = 1.5f, smoke->Position[1] = 1, smoke->Position[2] = 14;
    const TagItem attrs[] = {{XELKT_VolumeSizeX, floatTag(2)},
                             {XELKT_VolumeSizeY, floatTag(2)},
                             {XELKT_VolumeSizeZ, floatTag(2)},
                             {XELKT_VolumeResX, 8},
                             {XELKT_VolumeResY, 8},
                             {XELKT_VolumeResZ, 16},
                             {XELKT_VolumeTransMap, 1},
                             {XELKT_VolumeColor, 0x80C0C0C0},
                             {TAG_DONE, 0}};
    ASSERT_EQ(XELK_SetVolumeAttrsA(smoke, attrs), 8u);  // every tag taken
    ASSERT_EQ(XELK_AllocDeepBuffer(s.scene), 1u);
    uint32_t shadowedFrames = 0, framesWithSlices = 0;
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
      ASSERT_LE(s.scene->DeepCount, s.scene->DeepCapacity);
      for (uint32_t i = 0; i < s.scene->DeepCount; ++i) {
        if (s.scene->DeepBuffer[i].Type == kEntryVolumeFace) {
          ++framesWithSlices;
          break;
        }
      }
      if (s.view->StencilBuffer == nullptr) continue;
      for (size_t i = 0; i < size_t{s.view->Width} * s.view->Height; ++i) {
        if (s.view->StencilBuffer[i] != 0) {
          ++shadowedFrames;
          break;
        }
      }
    }
    EXPECT_GT(shadowedFrames, 10u);
    EXPECT_GT(framesWithSlices, 10u);
    s.scene->FloorMap = s.scene->SkyMap = nullptr;  // the test's
  }
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

INSTANTIATE_TEST_SUITE_P(Models, ShadowFramesTest, ::testing::Values(XELK_CLUT8, XELK_RGB15),
                         [](const auto& info) {
                           return std::string(info.param == XELK_CLUT8 ? "CLUT8" : "RGB15");
                         });

}  // namespace

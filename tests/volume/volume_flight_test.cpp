// A hundred frames of a camera flying through a smoke volume over a floor and under a sky: the
// slices are clipped at the near plane while the camera is inside, and the sanitizer build
// watches every read of the transparency map and the background maps. Each frame is drawn on
// one thread and again in bands on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/counting_heap.h"
#include "tests/support/rgb15_frame.h"
#include "tests/volume/volume_fixture.h"
#include "tests/volume/volume_scene.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/map.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/volume.h"

namespace {

class VolumeFlight : public ::testing::TestWithParam<uint32_t> {};

TEST_P(VolumeFlight, AHundredFramesThroughTheVolume) {
  CountingHeap heap;
  std::optional<VolumeScene> flight(std::in_place, GetParam(), 160, 100, 80.0f);
  std::vector<uint16_t> texels(256 * 256);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint16_t>(i * 37 & 0x7FFF);
  Map plane{};
  shapeMap(plane, 8, 8);
  plane.PixelSize = XELK_PixelSize;
  plane.Pixels = texels.data();
  Scene& scene = flight->scene();
  scene.Flags = 4u << 8;
  scene.FloorMap = scene.SkyMap = &plane;
  scene.BackValue = 30;
  scene.BackDetail = 2;
  CameraEntity& camera = flight->camera();
  VolumeEntity& smoke = flight->newVolume();
  smoke.Rotation[0] = 20;
  const TagItem attrs[] = {{XELKT_VolumeSizeX, floatTag(60)}, {XELKT_VolumeSizeY, floatTag(40)},
                           {XELKT_VolumeSizeZ, floatTag(60)}, {XELKT_VolumeResX, 16},
                           {XELKT_VolumeResY, 8},              {XELKT_VolumeResZ, 32},
                           {XELKT_VolumeTransMap, 1},          {XELKT_VolumeColor, 0x80C0C0C0},
                           {TAG_DONE, 0}};
  XELK_SetVolumeAttrsA(&smoke, attrs);
  uint32_t framesWithSlices = 0;
  for (int frame = 0; frame < 100; ++frame) {
    camera.Position[0] = 5.0f * static_cast<float>(frame % 7) - 15.0f;
    camera.Position[2] = -150.0f + 3.0f * static_cast<float>(frame);
    camera.Rotation[0] = static_cast<float>(frame) * 1.5f;
    camera.Rotation[2] = static_cast<float>(frame % 11);
    XELK_SetRenderThreads(1);
    flight->drawFrame();
    ASSERT_LE(scene.DeepCount, scene.DeepCapacity);
    // Drawn again in bands of rows on several threads, the frame is the same.
    const XView& view = flight->view();
    const auto* pixels = static_cast<const uint8_t*>(view.Chunky);
    const std::vector<uint8_t> alone(pixels,
                                     pixels + size_t{view.Width} * view.Height * view.PixelSize);
    XELK_SetRenderThreads(3 + frame % 6);
    flight->drawFrame();
    ASSERT_TRUE(std::equal(alone.begin(), alone.end(), pixels)) << "frame " << frame;
    framesWithSlices += scene.DeepCount != 0;
  }
  EXPECT_GT(framesWithSlices, 30u);
  XELK_SetRenderThreads(1);
  flight.reset();
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

INSTANTIATE_TEST_SUITE_P(BothColourModels, VolumeFlight, ::testing::Values(XELK_CLUT8, XELK_RGB15));

}  // namespace

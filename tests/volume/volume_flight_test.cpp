// A hundred frames of a camera flying through a smoke volume over a floor and under a sky: the
// slices are clipped at the near plane while the camera is inside, and the sanitizer build
// watches every read of the transparency map and the background maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/counting_heap.h"
#include "tests/volume/volume_fixture.h"
#include "xelk/color_model.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/scene_transform.h"
#include "xelk/volume.h"
#include "xelk/xview.h"

namespace {

class VolumeFlight : public ::testing::TestWithParam<uint32_t> {};

TEST_P(VolumeFlight, AHundredFramesThroughTheVolume) {
  CountingHeap heap;
  XELK_SetRenderColorModel(GetParam());
  ASSERT_EQ(XELK_PrecalcArcSineTable(), 1u);
  const TagItem viewTags[] = {{XELKT_XViewWidth, 160}, {XELKT_XViewHeight, 100}, {TAG_DONE, 0}};
  XView* view = XELK_AllocXViewA(viewTags);
  ASSERT_NE(view, nullptr);
  std::vector<uint16_t> texels(256 * 256);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint16_t>(i * 37 & 0x7FFF);
  Map plane{};
  plane.Width = plane.Height = 256;
  plane.WidthShift = plane.HeightShift = 8;
  plane.WidthMask = plane.HeightMask = 255;
  plane.PixelSize = XELK_PixelSize;
  plane.Flags = MFPowerOfTwo | MF256 | MFSquare;
  plane.Pixels = texels.data();
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  scene->NearPlane = 1;
  scene->FarPlane = 1000;
  scene->Flags = 4u << 8;
  scene->FloorMap = scene->SkyMap = &plane;
  scene->BackValue = 30;
  scene->BackDetail = 2;
  auto* camera = static_cast<CameraEntity*>(XELK_calloc(1, sizeof(CameraEntity)));
  camera->Kind = XELK_KindCamera;
  camera->Flags = EFVisible;
  camera->FieldOfView = 80;
  scene->Camera = camera;
  const TagItem newVolume[] = {{XELKT_EntityKind, XELK_KindVolume},
                               {XELKT_EntityScene, reinterpret_cast<uintptr_t>(scene)},
                               {TAG_DONE, 0}};
  auto* smoke = static_cast<VolumeEntity*>(XELK_NewEntityA(newVolume));
  ASSERT_NE(smoke, nullptr);
  smoke->Scale[0] = smoke->Scale[1] = smoke->Scale[2] = 1;
  smoke->Rotation[0] = 20;
  const TagItem attrs[] = {{XELKT_VolumeSizeX, floatTag(60)}, {XELKT_VolumeSizeY, floatTag(40)},
                           {XELKT_VolumeSizeZ, floatTag(60)}, {XELKT_VolumeResX, 16},
                           {XELKT_VolumeResY, 8},              {XELKT_VolumeResZ, 32},
                           {XELKT_VolumeTransMap, 1},          {XELKT_VolumeColor, 0x80C0C0C0},
                           {TAG_DONE, 0}};
  XELK_SetVolumeAttrsA(smoke, attrs);
  ASSERT_EQ(XELK_AllocDeepBuffer(scene), 1u);
  uint32_t framesWithSlices = 0;
  for (int frame = 0; frame < 100; ++frame) {
    camera->Position[0] = 5.0f * static_cast<float>(frame % 7) - 15.0f;
    camera->Position[2] = -150.0f + 3.0f * static_cast<float>(frame);
    camera->Rotation[0] = static_cast<float>(frame) * 1.5f;
    camera->Rotation[2] = static_cast<float>(frame % 11);
    XELK_TransformScene(scene, camera, view);
    XELK_ClearXView(scene, view);
    XELK_RenderScene(scene, camera, view);
    ASSERT_LE(scene->DeepCount, scene->DeepCapacity);
    framesWithSlices += scene->DeepCount != 0;
  }
  EXPECT_GT(framesWithSlices, 30u);
  scene->FloorMap = scene->SkyMap = nullptr;
  XELK_FreeScene(scene);
  XELK_FreeXView(view);
  XELK_FreeArcSineTable();
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

INSTANTIATE_TEST_SUITE_P(BothColourModels, VolumeFlight, ::testing::Values(XELK_CLUT8, XELK_RGB15));

}  // namespace

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "raster/rgb15/rgb15_pixels.h"
#include "raster/volume/volume_offset.h"
#include "scene/render_state.h"
#include "tests/support/chunky_frame.h"
#include "tests/support/scoped_global.h"
#include "tests/volume/volume_fixture.h"
#include "tests/volume/volume_scene.h"
#include "xelk/color_model.h"
#include "xelk/face_raster.h"
#include "xelk/scene.h"

namespace {

// A slice triangle drawn into a 32 x 24 buffer of random pixels.
class VolumeFaces : public VolumeFixture {
 protected:
  VolumeFaces() {
    std::mt19937 random(7);
    for (uint16_t& p : frame_.pixels()) p = random() & 0x7FFF;
    before_ = frame_.pixels();
  }

  // A triangle covering most of the buffer, every corner at voxel (row, col).
  void drawAt(XELK_FaceFunc draw, float row, float col) {
    const std::array<Corner, 3> corners = {
        {{1, 1, row, col}, {30, 2, row, col}, {3, 22, row, col}}};
    TestFace face(&volume(), corners);
    setVolumeOffset(face.face, offset_);
    draw(&face.face);
  }

  // Every pixel the triangle changed is `under` blended towards the colour by w; returns how
  // many pixels it changed.
  int expectBlendedBy(uint32_t w) {
    const uint16_t colour = rgb15::pixelOfColour(volume().VolumeColor);
    int changed = 0;
    for (size_t i = 0; i < before_.size(); ++i) {
      const uint16_t now = frame_.pixels()[i];
      if (now == before_[i]) continue;
      ++changed;
      EXPECT_EQ(now, rgb15::blend(before_[i], colour, w)) << "pixel " << i;
    }
    return changed;
  }

  ChunkyFrame<uint16_t> frame_{32, 24};
  std::vector<uint16_t> before_;
  uint32_t offset_ = 0;
};

TEST_F(VolumeFaces, TransparencyZeroLeavesEveryPixelAsItWas) {
  set({{XELKT_VolumeColor, 0x00FFFFFF}});
  drawAt(XELK_RGB15VolFace_COLORCONST_TRANSCONST, 0, 0);
  EXPECT_EQ(frame_.pixels(), before_);
}

TEST_F(VolumeFaces, TransparencyFullMovesEveryCoveredPixel31Of32TowardsTheColour) {
  set({{XELKT_VolumeColor, 0xFFF08010}});
  drawAt(XELK_RGB15VolFace_COLORCONST_TRANSCONST, 0, 0);
  EXPECT_GT(expectBlendedBy(31), 250);
  EXPECT_EQ(frame_.pixel(0, 0), before_[0]);  // outside the triangle
}

// Voxel rows along y, columns along x (stack z of a 4 x 4 x 2 map), slice 1 at offset 16.
class VolumeMapFaces : public VolumeFaces {
 protected:
  VolumeMapFaces() {
    set({{XELKT_VolumeResX, 4}, {XELKT_VolumeResY, 4}, {XELKT_VolumeResZ, 2},
         {XELKT_VolumeTransMap, 1}, {XELKT_VolumeColor, 0xFF00FF00}});
    useVolumeStack(volume(), XELK_VolumeStackZ);
    offset_ = 16;
    for (uint32_t y = 0; y < 4; ++y) {
      for (uint32_t x = 0; x < 4; ++x) volume().VolumeTransMap[16 + y * 4 + x] = 0;
    }
  }
  uint8_t& voxel(uint32_t x, uint32_t y) { return volume().VolumeTransMap[16 + y * 4 + x]; }
};

TEST_F(VolumeMapFaces, AtWholeCoordinatesTheWeightIsTheVoxelsAlone) {
  voxel(3, 3) = 200;  // row 3, column 3
  voxel(0, 3) = 255;  // its neighbours by wrapping carry no weight there
  voxel(3, 0) = 255;
  voxel(0, 0) = 255;
  drawAt(XELK_RGB15VolFace_COLORCONST_TRANSMAP, 3, 3);
  EXPECT_GT(expectBlendedBy(200 >> 3), 250);
}

// Half a row past the last row mixes in row 0: 200 + floor((100 - 200) · 128 / 256) = 150; a
// quarter column further mixes in column 1 of both rows.
TEST_F(VolumeMapFaces, PastTheLastRowTheFirstRowIsMixedIn) {
  voxel(0, 3) = 200;
  voxel(0, 0) = 100;
  voxel(1, 3) = 40;
  voxel(1, 0) = 90;
  drawAt(XELK_RGB15VolFace_COLORCONST_TRANSMAP, 3.5f, 0);
  EXPECT_GT(expectBlendedBy(150 >> 3), 250);
  frame_.pixels() = before_;
  drawAt(XELK_RGB15VolFace_COLORCONST_TRANSMAP, 3.5f, 0.25f);
  // p = 150, q = 40 + floor(50 · 128 / 256) = 65, a = 150 + floor(-85 · 64 / 256) = 128.
  EXPECT_GT(expectBlendedBy(128 >> 3), 250);
}

TEST_F(VolumeMapFaces, TheEntryTakesTheMapOnlyWhenRequestedAndPresent) {
  voxel(2, 1) = 80;
  volume().VolumeColor = 0x40FFFFFF;  // the constant weight, 8, tells the variants apart
  drawAt(XELK_RGB15VolFace, 1, 2);
  EXPECT_GT(expectBlendedBy(80 >> 3), 250);
  frame_.pixels() = before_;
  volume().VolumeFlags &= ~uint32_t{VFTransMap};
  drawAt(XELK_RGB15VolFace, 1, 2);
  EXPECT_GT(expectBlendedBy(0x40 >> 3), 250);
}

// The dispatch sends RGB15 faces of a volume to the volume rasterizer; a glow bit wins.
TEST_F(VolumeFaces, TheRGB15DispatchDrawsVolumeFacesAsVolumes) {
  const ScopedGlobal<uint32_t> model(XELK_RenderColorModel, XELK_RGB15);
  const ScopedGlobal<uint32_t> phase(XELK_RenderPhase, XELK_PhaseMain);
  const ScopedGlobal<uint32_t> mask(XELK_RenderTypeMask, 0);
  set({{XELKT_VolumeColor, 0xFF0000FF}});
  drawAt(XELK_RenderFace2, 0, 0);
  EXPECT_GT(expectBlendedBy(31), 250);
}

// A whole RGB15 frame: a 320 x 200 view, a camera at the origin looking along +z, a volume
// made by XELK_NewEntityA 50 units ahead.
class VolumeFrame : public ::testing::Test {
 protected:
  VolumeFrame() {
    scene_->BackColor = 0x406080;
    volume_->Position[2] = 50;
  }

  ~VolumeFrame() override {
    frame_.reset();
    EXPECT_TRUE(heap_.everyBlockFreedOnce());
  }

  std::vector<uint16_t> drawFrame() {
    frame_->drawFrame();
    const auto* pixels = static_cast<const uint16_t*>(frame_->view().Chunky);
    return {pixels, pixels + 320 * 200};
  }

  CountingHeap heap_;
  std::optional<VolumeScene> frame_{std::in_place, XELK_RGB15, 320, 200, 90.0f};
  Scene* scene_ = &frame_->scene();
  VolumeEntity* volume_ = &frame_->newVolume();
};

TEST_F(VolumeFrame, ANewVolumeChangesNoPixelAndASizedOneShowsItsSlices) {
  const uint16_t background = rgb15::pixelOfColour(scene_->BackColor);
  for (uint16_t p : drawFrame()) ASSERT_EQ(p, background);
  const TagItem tags[] = {{XELKT_VolumeSizeX, floatTag(20)}, {XELKT_VolumeSizeY, floatTag(20)},
                          {XELKT_VolumeSizeZ, floatTag(20)}, {XELKT_VolumeResZ, 4},
                          {XELKT_VolumeColor, 0x80FFFFFF}, {TAG_DONE, 0}};
  XELK_SetVolumeAttrsA(volume_, tags);
  const std::vector<uint16_t> frame = drawFrame();
  EXPECT_EQ(scene_->DeepCount, 8u);  // the four z slices, both triangles each
  for (uint32_t i = 0; i < scene_->DeepCount; ++i) EXPECT_EQ(scene_->DeepBuffer[i].Type, 5u);
  // A pixel near the centre, off the slices' diagonals (which both triangles of a slice
  // cover), lies behind all four slices: 16/32 of the way to white, four times.
  uint16_t expected = background;
  for (int slice = 0; slice < 4; ++slice) expected = rgb15::blend(expected, 0x7FFF, 16);
  EXPECT_EQ(frame[100 * 320 + 166], expected);
  EXPECT_EQ(frame[0], background);
}

}  // namespace

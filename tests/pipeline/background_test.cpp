#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <utility>
#include <vector>

#include "scene/render_state.h"
#include "tests/support/model_map.h"
#include "tests/support/scoped_global.h"
#include "xelk/background.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/map.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

namespace {

// A map of the model whose every texel tells its position: texel (row, col) holds
// row × width + col (CLUT8: its low byte), never the pen 0xEE or the pixel 0x7EEE.
struct TestMap : ModelMap {
  TestMap(uint32_t widthShift, uint32_t heightShift, uint32_t model)
      : ModelMap(widthShift, heightShift, model, [widthShift](uint32_t row, uint32_t col) {
          const uint32_t i = row << widthShift | col;
          return std::pair<uint8_t, uint16_t>((i & 0xFF) == 0xEE ? 0 : i & 0xFF,
                                              i == 0x7EEE ? 0 : i & 0x7FFF);
        }) {}
};

class Background : public ::testing::TestWithParam<uint32_t> {
 protected:
  static constexpr uint32_t kWidth = 64, kHeight = 40;

  void SetUp() override {
    XELK_SetRenderColorModel(GetParam());
    const TagItem tags[] = {{XELKT_XViewWidth, kWidth}, {XELKT_XViewHeight, kHeight}, {TAG_DONE, 0}};
    view_ = XELK_AllocXViewA(tags);
    camera_.Kind = XELK_KindCamera;
    for (int i = 0; i < 4; ++i) camera_.Matrix[i][i] = 1;
    scene_.Camera = &camera_;
    scene_.BackPen = 0xEE;
    scene_.BackColor = 0xF8B870;  // the pixel 0x7EEE
  }

  void TearDown() override { XELK_FreeXView(view_); }

  uint32_t pen() const { return GetParam() == XELK_CLUT8 ? 0xEE : 0x7EEE; }

  std::vector<uint32_t> clear(uint32_t type) {
    scene_.Flags = type << 8;
    XELK_ClearXView(&scene_, view_);
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = view_->PixelSize == 1 ? static_cast<const uint8_t*>(view_->Chunky)[i]
                                        : static_cast<const uint16_t*>(view_->Chunky)[i];
    }
    return pixels;
  }

  uint32_t at(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) const {
    return pixels[y * kWidth + x];
  }

  ScopedGlobal<float> fieldOfView_{XELK_FieldOfView, 60.0f};
  XView* view_ = nullptr;
  CameraEntity camera_{};
  Scene scene_{};
};

// Level camera, one copy a turn: each pixel right is du further across the map, each row du
// further down, the view's centre on texel (0, 0).
TEST_P(Background, ALevelCameraCentresTheEnvironmentOnTexelZero) {
  TestMap band(6, 5, GetParam());
  scene_.BackMap = &band.map;
  scene_.BackValue = 1;
  const std::vector<uint32_t> pixels = clear(1);
  const auto du = static_cast<int32_t>((60.0f * 65536.0f / 360.0f) / kWidth);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const int32_t u = (int32_t(x) - int32_t(kWidth / 2)) * du;
      const int32_t v = (int32_t(y) - int32_t(kHeight / 2)) * du;
      ASSERT_EQ(at(pixels, x, y), band.texel((v >> 11) & 31, (u >> 10) & 63)) << x << ", " << y;
    }
  }
  EXPECT_EQ(at(pixels, kWidth / 2, kHeight / 2), band.texel(0, 0));
}

TEST_P(Background, TurningByOneCopyGivesTheSameEnvironment) {
  TestMap band(6, 6, GetParam());
  scene_.BackMap = &band.map;
  scene_.BackValue = 3;
  camera_.Rotation[1] = 7.3f;
  camera_.Rotation[2] = 21.0f;
  camera_.Rotation[0] = 13.7f;
  const std::vector<uint32_t> first = clear(1);
  camera_.Rotation[0] = 13.7f + 120.0f;
  EXPECT_EQ(clear(1), first);
  camera_.Rotation[0] = 13.7f + 60.0f;
  EXPECT_NE(clear(1), first);
}

TEST_P(Background, AnEnvironmentMapWithoutPowerOfTwoSidesTakesTheColour) {
  TestMap band(6, 5, GetParam());
  band.map.Flags = 0;
  scene_.BackMap = &band.map;
  EXPECT_EQ(clear(1), std::vector<uint32_t>(kWidth * kHeight, pen()));
}

// The level camera looks along +z with y down: W is y / F, the same along a row (sW = 0), so
// each row is wholly floor (below the centre) or wholly sky.
TEST_P(Background, WithoutASkyTheSkySideShowsThePenAndEachLevelRowOneSide) {
  TestMap floor(8, 8, GetParam());
  scene_.FloorMap = &floor.map;
  scene_.BackValue = 40;
  for (uint32_t detail : {0u, 3u}) {
    scene_.BackDetail = detail;
    const std::vector<uint32_t> pixels = clear(2);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        if (y <= kHeight / 2) {
          ASSERT_EQ(at(pixels, x, y), pen()) << x << ", " << y;
        } else {
          ASSERT_NE(at(pixels, x, y), pen()) << x << ", " << y;
        }
      }
    }
  }
}

TEST_P(Background, WithoutAFloorTheFloorSideShowsThePen) {
  TestMap sky(8, 8, GetParam());
  scene_.SkyMap = &sky.map;
  scene_.BackValue = 40;
  const std::vector<uint32_t> pixels = clear(3);
  for (uint32_t x = 0; x < kWidth; ++x) {
    EXPECT_NE(at(pixels, x, 0), pen());
    EXPECT_EQ(at(pixels, x, kHeight - 1), pen());
  }
}

// With spans of one pixel (n = 0) every texel is the cut point's: for the level camera at
// height H the floor point under screen point (x, y) is row -H·x/y, column -H·F/y, in texels.
// The steps across and down are the corner differences over w and h pixels, so pixel (px, py)
// samples the screen point (-cx + px·(w - 1)/w, -cy + py·(h - 1)/h). The 16.16 corner values and
// their integer steps carry errors of a few units; rows well below the horizon, where W is
// large, keep them within a texel.
TEST_P(Background, SpansOfOnePixelCutEveryRayExactly) {
  TestMap floor(8, 8, GetParam()), sky(8, 8, GetParam());
  scene_.FloorMap = &floor.map;
  scene_.SkyMap = &sky.map;
  scene_.BackValue = 40;
  scene_.BackDetail = 0;
  const std::vector<uint32_t> pixels = clear(4);
  const double focal = 32.0 / std::tan(60.0 * M_PI / 360.0);
  int compared = 0;
  for (uint32_t y = kHeight / 2 + 8; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const double sx = -double(kWidth / 2) + x * (kWidth - 1.0) / kWidth;
      const double sy = -double(kHeight / 2) + y * (kHeight - 1.0) / kHeight;
      const auto row = int64_t(std::floor(-40.0 * sx / sy));
      const auto col = int64_t(std::floor(-40.0 * focal / sy));
      bool near = false;
      for (int64_t dr = -1; dr <= 1; ++dr) {
        for (int64_t dc = -1; dc <= 1; ++dc) {
          near |= at(pixels, x, y) == floor.texel(uint32_t(row + dr) & 255, uint32_t(col + dc) & 255);
        }
      }
      ASSERT_TRUE(near) << x << ", " << y;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 12 * 64);
}

// A banked camera tilts the horizon: both sides meet along a line, the floor where W > 0.
TEST_P(Background, ABankedHorizonSplitsRowsBetweenTheTwoMaps) {
  TestMap floor(8, 8, GetParam()), sky(8, 8, GetParam());
  scene_.FloorMap = &floor.map;
  scene_.BackValue = 40;
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  camera_.Matrix[0][0] = c;
  camera_.Matrix[0][1] = s;
  camera_.Matrix[1][0] = -s;
  camera_.Matrix[1][1] = c;
  for (uint32_t detail : {0u, 2u}) {
    scene_.BackDetail = detail;
    const std::vector<uint32_t> pixels = clear(2);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        // W of the pixel: the second row of the matrix against (x, y, F).
        const float w = -s * (float(x) - kWidth / 2) + c * (float(y) - kHeight / 2);
        if (std::fabs(w) < 2) continue;  // the horizon itself, within a span's rounding
        if (w > 0) {
          ASSERT_NE(at(pixels, x, y), pen()) << x << ", " << y << " detail " << detail;
        } else {
          ASSERT_EQ(at(pixels, x, y), pen()) << x << ", " << y << " detail " << detail;
        }
      }
    }
  }
}

TEST_P(Background, AMissingFloorOrSkyMapTakesTheColour) {
  TestMap floor(8, 8, GetParam()), small(7, 7, GetParam());
  scene_.FloorMap = &floor.map;
  EXPECT_EQ(clear(4), std::vector<uint32_t>(kWidth * kHeight, pen()));  // no sky map
  scene_.SkyMap = &small.map;
  EXPECT_EQ(clear(4), std::vector<uint32_t>(kWidth * kHeight, pen()));  // not 256 x 256
  EXPECT_NE(clear(2), std::vector<uint32_t>(kWidth * kHeight, pen()));
}

// Drawn in bands of rows on several threads, every background is the one drawn on one thread,
// pixel for pixel, and leaves the pixels it does not draw as they were: a turned, pitched and
// banked camera over a view whose height no thread count divides and whose pixels are no whole
// number of 32-pixel groups.
TEST_P(Background, InBandsEveryTypeIsTheOneThreadPicture) {
  constexpr uint32_t kOddWidth = 61, kOddHeight = 37;
  const TagItem size[] = {{XELKT_XViewWidth, kOddWidth}, {XELKT_XViewHeight, kOddHeight}, {TAG_DONE, 0}};
  ASSERT_EQ(XELK_UpdateXViewA(view_, size), 1u);
  TestMap band(6, 5, GetParam()), floor(8, 8, GetParam()), sky(8, 8, GetParam());
  scene_.BackMap = &band.map;
  scene_.FloorMap = &floor.map;
  scene_.SkyMap = &sky.map;
  scene_.BackValue = 40;
  scene_.BackDetail = 2;
  camera_.Rotation[0] = 33.0f;
  camera_.Rotation[1] = -12.5f;
  camera_.Rotation[2] = 17.0f;
  const float c = std::cos(0.4f), s = std::sin(0.4f);
  camera_.Matrix[0][0] = c;
  camera_.Matrix[0][2] = s;
  camera_.Matrix[2][0] = -s;
  camera_.Matrix[2][2] = c;
  const size_t bytes = size_t{kOddWidth} * kOddHeight * view_->PixelSize;
  auto drawn = [&](uint32_t type, uint32_t threads) {
    EXPECT_EQ(XELK_SetRenderThreads(threads), threads);
    auto* pixels = static_cast<uint8_t*>(view_->Chunky);
    std::memset(pixels, 0x5A, bytes);
    scene_.Flags = type << 8;
    XELK_ClearXView(&scene_, view_);
    return std::vector<uint8_t>(pixels, pixels + bytes);
  };
  for (uint32_t type = 0; type <= 4; ++type) {
    const std::vector<uint8_t> alone = drawn(type, 1);
    for (const uint32_t threads : {2u, 3u, 8u}) {
      EXPECT_EQ(drawn(type, threads), alone) << "type " << type << " on " << threads << " threads";
    }
  }
  XELK_SetRenderThreads(1);
}

INSTANTIATE_TEST_SUITE_P(BothColourModels, Background, ::testing::Values(XELK_CLUT8, XELK_RGB15));

}  // namespace

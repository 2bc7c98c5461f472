#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/raster/golden_grid.h"
#include "tests/shadow/shadow_scene.h"
#include "tests/support/counting_heap.h"
#include "tests/support/png_picture.h"
#include "toolkit/png_file.h"

namespace {

using shadow_test::ShadowScene;

RgbPicture pictureOf(const ShadowScene& s, uint32_t model) {
  const XView& v = *s.view;
  const size_t count = size_t{v.Width} * v.Height;
  RgbPicture picture{v.Width, v.Height, {}};
  if (model == XELK_RGB15) {
    picture.rgb = xelk::tools::rgbOfRgb15(static_cast<const uint16_t*>(v.Chunky), count);
  } else {
    const std::vector<xelk::test::Rgb> colours = shadow_test::sceneColours();
    for (size_t i = 0; i < count; ++i) {
      const xelk::test::Rgb& c = colours.at(static_cast<const uint8_t*>(v.Chunky)[i]);
      for (int32_t gun : {c.r, c.g, c.b}) picture.rgb.push_back(static_cast<uint8_t>(gun));
    }
  }
  return picture;
}

class ShadowPictureTest : public ::testing::TestWithParam<uint32_t> {};

// The cube stands on the floor with the light above, left and in front of it: its shadow falls
// on the floor to the right of and behind it, and on nothing the light sees.
TEST_P(ShadowPictureTest, LitCubeCastsItsShadowOnTheFloor) {
  const uint32_t model = GetParam();
  ShadowScene s(model, 96, 64);
  s.camera->Position[0] = 2.5f;
  s.camera->Position[1] = -3;
  s.camera->Position[2] = 2;
  s.frame();
  const std::string name = model == XELK_CLUT8 ? "cube_shadow_clut8.png" : "cube_shadow_rgb15.png";
  expectReviewedPicture(pictureOf(s, model), std::string(XELK_SHADOW_GOLDEN_DIR) + "/" + name,
                        name);
}

INSTANTIATE_TEST_SUITE_P(Models, ShadowPictureTest, ::testing::Values(XELK_CLUT8, XELK_RGB15),
                         [](const auto& info) {
                           return std::string(info.param == XELK_CLUT8 ? "CLUT8" : "RGB15");
                         });

}  // namespace

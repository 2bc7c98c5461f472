// Reviewed pictures of volumes and picture backgrounds, drawn through the whole frame: a smoke
// volume in front of an object (RGB15, the one model with a volume rasterizer), the environment
// background and the floor and sky background in both colour models. XELK_UPDATE_GOLDEN=1
// writes them anew for review.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/raster/golden_grid.h"
#include "tests/support/model_map.h"
#include "tests/support/png_picture.h"
#include "scene/render_state.h"
#include "tests/volume/volume_fixture.h"
#include "tests/volume/volume_scene.h"
#include "toolkit/png_file.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/volume.h"

namespace {

constexpr uint32_t kWidth = 128, kHeight = 80;

// Pens are 3-3-2 colours: red in bits 5-7, green in 2-4, blue in 0-1; RGB15 maps hold the same
// colours, so both models show one picture.
uint16_t rgb15OfPen(uint8_t pen) {
  const uint32_t r = pen >> 5, g = (pen >> 2) & 7, b = pen & 3;
  return static_cast<uint16_t>((r * 31 / 7) << 10 | (g * 31 / 7) << 5 | (b * 31 / 3));
}

std::vector<uint8_t> rgbOfPens(const uint8_t* pens, size_t count) {
  std::vector<uint16_t> wide(count);
  for (size_t i = 0; i < count; ++i) wide[i] = rgb15OfPen(pens[i]);
  return xelk::tools::rgbOfRgb15(wide.data(), count);
}

// A power-of-two map of the current model painted by pen(row, col).
template <class PenOf>
ModelMap paintedMap(uint32_t widthShift, uint32_t heightShift, PenOf penOf) {
  return ModelMap(widthShift, heightShift, XELK_RenderColorModel, [&](uint32_t row, uint32_t col) {
    const uint8_t pen = penOf(row, col);
    return std::pair<uint8_t, uint16_t>(pen, rgb15OfPen(pen));
  });
}

// A scene with a camera, drawn into a kWidth × kHeight view of the model.
class Frame : public VolumeScene {
 public:
  explicit Frame(uint32_t model) : VolumeScene(model, kWidth, kHeight, 70), model_(model) {
    scene().BackColor = 0x203040;
    scene().BackPen = 0x25;
  }

  RgbPicture draw() {
    drawFrame();
    const size_t count = size_t{kWidth} * kHeight;
    return {kWidth, kHeight,
            model_ == XELK_CLUT8
                ? rgbOfPens(static_cast<const uint8_t*>(view().Chunky), count)
                : xelk::tools::rgbOfRgb15(static_cast<const uint16_t*>(view().Chunky), count)};
  }

 private:
  uint32_t model_;
};

std::string golden(const std::string& name) { return std::string(XELK_VOLUME_GOLDEN_DIR) + "/" + name; }

const char* modelName(uint32_t model) { return model == XELK_CLUT8 ? "clut8" : "rgb15"; }

// An orange square facing the camera, z = 80, half behind a 40-unit cube of grey smoke whose
// noise thickens along the entity's y axis, down the screen.
TEST(ReferencePictures, SmokeVolumeInFrontOfAnObject) {
  Frame frame(XELK_RGB15);
  auto* square = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
  square->Kind = XELK_KindObject;
  square->Flags = EFVisible;
  square->Scale[0] = square->Scale[1] = square->Scale[2] = 1;
  square->Color = 0x00F08020;
  square->SurfaceFlags = SFTwoSided;
  square->VertexCount = 4;
  square->Vertices = static_cast<Vertex*>(XELK_calloc(4, sizeof(Vertex)));
  const float corners[4][2] = {{-10, -30}, {50, -30}, {50, 30}, {-10, 30}};
  for (int i = 0; i < 4; ++i) {
    square->Vertices[i].Position[0] = corners[i][0];
    square->Vertices[i].Position[1] = corners[i][1];
    square->Vertices[i].Position[2] = 80;
  }
  square->FaceCount = 2;
  square->Faces = static_cast<Face*>(XELK_calloc(2, sizeof(Face)));
  const int quad[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int f = 0; f < 2; ++f) {
    for (int c = 0; c < 3; ++c) square->Faces[f].Vert[c] = &square->Vertices[quad[f][c]];
    square->Faces[f].Owner = square;
  }
  frame.add(square);
  VolumeEntity* smoke = &frame.newVolume();
  smoke->Position[0] = -8;
  smoke->Position[2] = 55;
  smoke->Rotation[0] = 25;
  smoke->Rotation[1] = 15;
  std::srand(16);
  const TagItem attrs[] = {{XELKT_VolumeSizeX, floatTag(40)}, {XELKT_VolumeSizeY, floatTag(40)},
                           {XELKT_VolumeSizeZ, floatTag(40)}, {XELKT_VolumeResX, 16},
                           {XELKT_VolumeResY, 16},             {XELKT_VolumeResZ, 16},
                           {XELKT_VolumeTransMap, 1},          {XELKT_VolumeColor, 0x60D0D8E0},
                           {TAG_DONE, 0}};
  XELK_SetVolumeAttrsA(smoke, attrs);
  expectReviewedPicture(frame.draw(), golden("smoke_volume_rgb15.png"),
                        "smoke_volume_rgb15.actual.png");
}

class BackgroundPictures : public ::testing::TestWithParam<uint32_t> {};

// A band of two copies a turn: vertical stripes over a horizontal ramp, seen turned, tilted and
// banked.
TEST_P(BackgroundPictures, Environment) {
  Frame frame(GetParam());
  ModelMap band = paintedMap(6, 5, [](uint32_t row, uint32_t col) {
    const uint8_t stripe = (col >> 3) & 1 ? 0xE0 : 0x1C;
    return static_cast<uint8_t>(row < 4 ? 0xFF : stripe | (row >> 3));
  });
  frame.scene().Flags = 1u << 8;
  frame.scene().BackMap = &band.map;
  frame.scene().BackValue = 2;
  frame.camera().Rotation[0] = 30;
  frame.camera().Rotation[1] = 10;
  frame.camera().Rotation[2] = 15;
  const std::string name = std::string("environment_") + modelName(GetParam());
  expectReviewedPicture(frame.draw(), golden(name + ".png"), name + ".actual.png");
}

// A checkered floor and a sky of soft bands, 24 units below and above the camera, which looks
// a little down and banks; spans of 8 pixels.
TEST_P(BackgroundPictures, FloorAndSky) {
  Frame frame(GetParam());
  ModelMap floor = paintedMap(8, 8, [](uint32_t row, uint32_t col) {
    return static_cast<uint8_t>(((row >> 4) ^ (col >> 4)) & 1 ? 0xB4 : 0x49);
  });
  ModelMap sky = paintedMap(8, 8, [](uint32_t row, uint32_t col) {
    return static_cast<uint8_t>(((row + (col >> 2)) >> 5) & 1 ? 0x97 : 0x6F);
  });
  frame.scene().Flags = 4u << 8;
  frame.scene().FloorMap = &floor.map;
  frame.scene().SkyMap = &sky.map;
  frame.scene().BackValue = 24;
  frame.scene().BackDetail = 3;
  frame.camera().Rotation[0] = 20;
  frame.camera().Rotation[1] = -12;
  frame.camera().Rotation[2] = 8;
  const std::string name = std::string("floor_sky_") + modelName(GetParam());
  expectReviewedPicture(frame.draw(), golden(name + ".png"), name + ".actual.png");
}

INSTANTIATE_TEST_SUITE_P(BothColourModels, BackgroundPictures,
                         ::testing::Values(XELK_CLUT8, XELK_RGB15),
                         [](const auto& info) { return std::string(modelName(info.param)); });

}  // namespace

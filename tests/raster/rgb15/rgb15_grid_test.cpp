// One face per RGB15 member in a labelled grid, its pixels widened to 8-bit RGB, compared with
// the reviewed picture kept beside this test (tests/raster/golden_grid.h). Every face spans
// texels at about two and a half per pixel and depths from near to beyond the fog, so the
// sampling, mip, perspective, Gouraud, transparency and fog stages all show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/screen_faces.h"
#include "tests/raster/banded_grid.h"
#include "tests/raster/golden_grid.h"
#include "tests/raster/rgb15/rgb15_members.h"
#include "tests/support/png_picture.h"
#include "tests/support/rgb15_frame.h"
#include "toolkit/png_file.h"
#include "xelk/map.h"
#include "xelk/rgb15_faces.h"

namespace {

constexpr int kColumns = 8;
constexpr int kCellWidth = 128;
constexpr int kCellHeight = 100;
constexpr int kLabelHeight = 10;

uint16_t rgb(int red, int green, int blue) { return uint16_t(red << 10 | green << 5 | blue); }

// A 64 × 64 texture with its mip levels, each level the 2 × 2 box filter of the one before and
// every level with its extra row: tiles of two colours, a diagonal band and thin grout lines.
struct MippedTexture {
  static constexpr uint32_t kShift = 6;
  std::vector<uint16_t> texels;
  std::vector<void*> levels;
  Map map{};

  MippedTexture() {
    shapeMap(map, kShift, kShift);
    std::vector<size_t> starts;
    size_t size = 0;
    for (uint32_t l = 0; l <= kShift; ++l) {
      starts.push_back(size);
      size += size_t(64 >> l) * ((64 >> l) + 1);
    }
    texels.resize(size);
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < 64; ++c) {
        const bool grout = r % 16 == 0 || c % 16 == 0;
        const bool band = std::abs(r - c) < 5;
        const bool check = ((r >> 4) ^ (c >> 4)) & 1;
        texels[r * 64 + c] = grout ? rgb(4, 4, 6) : band ? rgb(31, 28, 8) : check ? rgb(26, 10, 6) : rgb(6, 16, 26);
      }
    }
    for (uint32_t l = 1; l <= kShift; ++l) {
      const int side = 64 >> l;
      const uint16_t* above = &texels[starts[l - 1]];
      uint16_t* level = &texels[starts[l]];
      for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
          const uint16_t t[4] = {above[2 * r * 2 * side + 2 * c], above[2 * r * 2 * side + 2 * c + 1],
                                 above[(2 * r + 1) * 2 * side + 2 * c],
                                 above[(2 * r + 1) * 2 * side + 2 * c + 1]};
          int channel[3] = {0, 0, 0};
          for (uint16_t texel : t) {
            channel[0] += texel >> 10 & 31, channel[1] += texel >> 5 & 31, channel[2] += texel & 31;
          }
          level[r * side + c] = rgb((channel[0] + 1) >> 2, (channel[1] + 1) >> 2, (channel[2] + 1) >> 2);
        }
      }
    }
    for (uint32_t l = 0; l <= kShift; ++l) {
      const int side = 64 >> l;
      std::copy_n(&texels[starts[l]], side, &texels[starts[l] + size_t(side) * side]);
      levels.push_back(&texels[starts[l]]);
    }
    map.Pixels = texels.data();
    map.MipTable = levels.data();
    map.MipLevels = kShift;
    map.Flags |= MFMip;
  }
};

// The environment: a bright spot on a blue sky, 128 × 128 with its extra row.
std::vector<uint16_t> skyTexels() {
  std::vector<uint16_t> sky(128 * 129);
  for (int r = 0; r < 129; ++r) {
    for (int c = 0; c < 128; ++c) {
      const float d = std::hypot(float((r & 127) - 48), float(c - 70)) / 90.0f;
      const int light = std::clamp(int(31 * (1.0f - d)), 0, 31);
      sky[r * 128 + c] = rgb(std::min(31, 4 + light), std::min(31, 10 + light), std::min(31, 22 + light / 2));
    }
  }
  return sky;
}

// Alpha in rings: opaque to clear and back every 16 texels.
std::vector<uint8_t> ringAlpha() {
  std::vector<uint8_t> alpha(64 * 65);
  for (int r = 0; r < 65; ++r) {
    for (int c = 0; c < 64; ++c) {
      const float d = std::hypot(float((r & 63) - 32), float(c - 32));
      alpha[r * 64 + c] = uint8_t(127.5f + 127.5f * std::cos(d * 3.14159265f / 8.0f));
    }
  }
  return alpha;
}

// The face of one cell: corners spread over the cell, the texture across about 2.5 texels per
// pixel, light white, red and blue, depths near, middle and far.
std::array<Corner, 3> cellFace(int column, int row) {
  const float x = float(column * kCellWidth), y = float(row * kCellHeight + kLabelHeight);
  return {{{x + 6, y + 4, 0, 0, 20, 20, 150, 0xFFFFFF},
           {x + 122, y + 28, 20, 280, 100, 120, 900, 0xFF5028},
           {x + 34, y + 86, 210, 30, 120, 10, 2000, 0x2878FF}}};
}

// With `bands`, the faces are drawn as a pass in bands draws them (tests/raster/banded_grid.h).
RgbPicture renderGrid(uint32_t bands = 0) {
  const std::vector<Rgb15MemberCase> members = rgb15Members();
  const int rows = int(members.size() + kColumns - 1) / kColumns;
  Rgb15Frame frame(kColumns * kCellWidth, rows * kCellHeight);
  MippedTexture texture;
  std::vector<uint16_t> sky = skyTexels();
  std::vector<uint8_t> alpha = ringAlpha();
  Map envMap{}, trnMap{};
  shapeMap(envMap, 7, 7);
  envMap.Pixels = sky.data();
  shapeMap(trnMap, 6, 6);
  trnMap.Pixels = texture.texels.data();
  trnMap.Alpha8 = alpha.data();
  ObjectEntity& owner = frame.owner();
  owner.TxtMap = &texture.map;
  owner.EnvMap = &envMap;
  owner.TrnMap = &trnMap;
  owner.Color = 0xB0E0A040;
  owner.PrsShift = 3;
  XELK_FogColor = 0x5A6A80;
  // A checker of two dark colours behind the faces shows what the transparent members blend
  // with; the label rows stay black.
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const bool label = y % kCellHeight < kLabelHeight;
      frame.pixels()[size_t(y) * frame.width() + x] =
          label ? 0 : ((x >> 3) ^ (y >> 3)) & 1 ? rgb(5, 5, 7) : rgb(10, 9, 8);
    }
  }
  ScreenFaceList banded;
  banded.start(std::max(bands, 1u), frame.height());
  for (size_t i = 0; i < members.size(); ++i) {
    TestFace face(&owner, cellFace(int(i) % kColumns, int(i) / kColumns));
    if (bands != 0) {
      banded.part(0).add(members[i].function, face.face, screenFieldsOf(members[i].effects));
    } else {
      members[i].function(&face.face);
    }
  }
  if (bands != 0) drawBandsApart(banded, frame.pixels(), size_t(frame.width()));
  RgbPicture picture{uint32_t(frame.width()), uint32_t(frame.height()),
                     xelk::tools::rgbOfRgb15(frame.pixels().data(), frame.pixels().size())};
  for (size_t i = 0; i < members.size(); ++i) {
    drawLabel(picture, int(i) % kColumns * kCellWidth + 3, int(i) / kColumns * kCellHeight + 1,
              memberLabel(members[i].fullName()));
  }
  return picture;
}

TEST(Rgb15Grid, EveryMemberDrawsItsReviewedFace) {
  expectReviewedPicture(renderGrid(), XELK_RGB15_GOLDEN, "rgb15_faces.actual.png");
}

// Drawn in bands of a height no cell's divides, every member draws the same face.
TEST(Rgb15Grid, EveryMemberDrawsItsReviewedFaceInBands) {
  for (const uint32_t bands : {7u, 53u}) {
    expectReviewedPicture(renderGrid(bands), XELK_RGB15_GOLDEN, "rgb15_faces.actual.png");
  }
}

}  // namespace

// One face per CLUT8 member in a labelled grid, expanded through a ramp palette to a picture a
// person can look at, and compared with the reviewed picture kept beside this test
// (tests/raster/golden_grid.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pipeline/screen_faces.h"
#include "tests/raster/banded_grid.h"
#include "tests/raster/clut8/clut8_members.h"
#include "tests/raster/golden_grid.h"
#include "tests/support/clut8_frame.h"
#include "tests/support/png_picture.h"
#include "tests/support/ramp_tables.h"
#include "xelk/clut8_faces.h"

namespace {

constexpr int kColumns = 8;
constexpr int kCellWidth = 128;
constexpr int kCellHeight = 100;
constexpr int kLabelHeight = 10;

// The face of one cell: corners spread over the cell, textures and environment across the
// whole map, intensity and depth rising from corner to corner.
std::array<Corner, 3> cellFace(int column, int row) {
  const float x = float(column * kCellWidth), y = float(row * kCellHeight + kLabelHeight);
  return {{{x + 6, y + 4, 0, 0, 20, 20, 40, 250},
           {x + 122, y + 28, 0, 255, 128, 250, 400, 140},
           {x + 34, y + 86, 255, 40, 250, 60, 120, 20}}};
}

// With `bands`, the faces are drawn as a pass in bands draws them (tests/raster/banded_grid.h).
RgbPicture renderGrid(uint32_t bands = 0) {
  std::vector<Clut8MemberCase> members = clut8Members();
  members.push_back({"XELK_CLUT8TxtFace_exp", &XELK_CLUT8TxtFace_exp, XELK_RTTxt});
  const int rows = int(members.size() + kColumns - 1) / kColumns;
  Clut8Frame frame(kColumns * kCellWidth, rows * kCellHeight);
  paintRampTables(frame);
  // A checker of two dark pens behind the faces shows what the transparent members blend with.
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const bool label = y % kCellHeight < kLabelHeight;
      frame.pixels()[size_t(y) * frame.width() + x] = label ? 0 : ((x >> 3) ^ (y >> 3)) & 1 ? 40 : 90;
    }
  }
  ScreenFaceList banded;
  banded.start(std::max(bands, 1u), frame.height());
  for (size_t i = 0; i < members.size(); ++i) {
    TestFace face(&frame.owner(), cellFace(int(i) % kColumns, int(i) / kColumns));
    if (bands != 0) {
      banded.part(0).add(members[i].function, face.face, screenFieldsOf(members[i].effects));
    } else {
      members[i].function(&face.face);
    }
  }
  if (bands != 0) drawBandsApart(banded, frame.pixels(), size_t(frame.width()));
  RgbPicture picture{uint32_t(frame.width()), uint32_t(frame.height()), {}};
  for (uint8_t pen : frame.pixels()) {
    const auto rgb = rampColor(pen);
    picture.rgb.insert(picture.rgb.end(), rgb.begin(), rgb.end());
  }
  for (size_t i = 0; i < members.size(); ++i) {
    drawLabel(picture, int(i) % kColumns * kCellWidth + 3, int(i) / kColumns * kCellHeight + 1,
              memberLabel(members[i].name));
  }
  return picture;
}

TEST(Clut8Grid, EveryMemberDrawsItsReviewedFace) {
  expectReviewedPicture(renderGrid(), XELK_CLUT8_GOLDEN, "clut8_faces.actual.png");
}

// Drawn in bands of a height no cell's divides, every member draws the same face.
TEST(Clut8Grid, EveryMemberDrawsItsReviewedFaceInBands) {
  for (const uint32_t bands : {7u, 53u}) {
    expectReviewedPicture(renderGrid(bands), XELK_CLUT8_GOLDEN, "clut8_faces.actual.png");
  }
}

}  // namespace

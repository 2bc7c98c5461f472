// The RGB15 members' pixel-exact cases: sub-pixel coverage, shared corners, the top row of a
// face, constant transparency, the mip level thresholds, bilinear sampling across a row's end
// and at a map's last texel, linear fog, and the scaled additive blit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/rgb15_frame.h"
#include "xelk/face_raster.h"
#include "xelk/map.h"
#include "xelk/rgb15_faces.h"
#include "xelk/rgb15_map_scale.h"
#include "xelk/xview.h"

namespace {

constexpr uint16_t kBackground = 0;
constexpr uint16_t kWhite = 0x7FFF;

uint16_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return static_cast<uint16_t>(red << 10 | green << 5 | blue);
}


void draw(XELK_FaceFunc member, Rgb15Frame& frame, const std::array<Corner, 3>& corners) {
  TestFace face(&frame.owner(), corners);
  member(&face.face);
}

// Spans from the ceiling of the left edge to the floor of the right one, rows from the ceiling
// of the top to the floor of the bottom: opaque and transparent members alike.
TEST(Rgb15Coverage, WholeAndHalfPixelTrianglesCoverThePixelCentresInside) {
  struct Case {
    std::array<Corner, 3> corners;
    int pixels, firstRow, lastRow;
  };
  const Case cases[] = {
      {{{{2, 1}, {20, 5}, {6, 12}}}, 97, 1, 12},
      {{{{2.5f, 1.5f}, {20.5f, 5.5f}, {6.5f, 12.5f}}}, 91, 2, 12},
  };
  for (XELK_FaceFunc member : {&XELK_RGB15ClrFace, &XELK_RGB15TrnFace_const}) {
    for (const Case& c : cases) {
      Rgb15Frame frame(24, 16);
      frame.owner().Color = 0xFFFFFFFF;
      draw(member, frame, c.corners);
      EXPECT_EQ(frame.drawnPixels(kBackground), c.pixels);
      EXPECT_EQ(frame.drawnSpan(kBackground, c.firstRow - 1).first, -1);
      EXPECT_NE(frame.drawnSpan(kBackground, c.firstRow).first, -1);
      EXPECT_NE(frame.drawnSpan(kBackground, c.lastRow).first, -1);
      EXPECT_EQ(frame.drawnSpan(kBackground, c.lastRow + 1).first, -1);
    }
  }
  Rgb15Frame frame(24, 16);
  frame.owner().Color = 0xFFFFFF;
  draw(&XELK_RGB15ClrFace, frame, cases[0].corners);
  EXPECT_EQ(frame.drawnSpan(kBackground, 1), std::make_pair(2, 2));
  EXPECT_EQ(frame.drawnSpan(kBackground, 12), std::make_pair(6, 6));
}

TEST(Rgb15Coverage, ACornerOnAPixelCentreIsDrawnByBothFacesSharingIt) {
  const std::array<Corner, 3> faces[] = {{{{10, 10}, {20, 10}, {10, 20}}},
                                         {{{10, 10}, {0, 20}, {10, 20}}}};
  for (XELK_FaceFunc member : {&XELK_RGB15ClrFace, &XELK_RGB15TrnFace_const}) {
    for (const auto& corners : faces) {
      Rgb15Frame frame(24, 24);
      frame.owner().Color = 0xFFFFFFFF;
      draw(member, frame, corners);
      EXPECT_NE(frame.pixel(10, 10), kBackground);
    }
  }
}

// Edges leave the corner (10, 0.5) with slopes -1 and +1: at row 1 they stand at 9.5 and 10.5.
TEST(Rgb15Coverage, ATopCornerAtHalfAPixelStartsItsEdgesOnRowOne) {
  Rgb15Frame frame(24, 12);
  frame.owner().Color = 0xFFFFFF;
  draw(&XELK_RGB15ClrFace, frame, {{{10, 0.5f}, {2, 8.5f}, {18, 8.5f}}});
  EXPECT_EQ(frame.drawnSpan(kBackground, 0), std::make_pair(-1, -1));
  EXPECT_EQ(frame.drawnSpan(kBackground, 1), std::make_pair(10, 10));
  EXPECT_EQ(frame.drawnSpan(kBackground, 2), std::make_pair(9, 11));
}

// The upper and long edges' slopes (1/3 and a hair less) round to one 16.16 step; by the float
// slopes the long edge is left, so the pixel where the lower edge starts at the middle corner
// (1, 3) is drawn.
TEST(Rgb15Coverage, TheLongEdgesSideComesFromTheFloatSlopes) {
  Rgb15Frame frame(101, 301);
  frame.owner().Color = 0xFFFFFF;
  draw(&XELK_RGB15ClrFace, frame, {{{0, 0}, {1, 3}, {100, 300.00003f}}});
  EXPECT_NE(frame.pixel(1, 3), kBackground);
}

TEST(Rgb15Transparency, ConstantWeightZeroKeepsTheBufferAndFullWeightGivesThirtyOneThirtySeconds) {
  const std::array<Corner, 3> corners{{{1, 1}, {14, 2}, {5, 13}}};
  Rgb15Frame frame(16, 16);
  std::fill(frame.pixels().begin(), frame.pixels().end(), rgb(3, 17, 29));
  const std::vector<uint16_t> before = frame.pixels();
  frame.owner().Color = 0x00FFFFFF;  // T = 0
  draw(&XELK_RGB15TrnFace_const, frame, corners);
  EXPECT_EQ(frame.pixels(), before);

  std::fill(frame.pixels().begin(), frame.pixels().end(), kBackground);
  frame.owner().Color = 0xFFFFFFFF;  // T = 255: weight 31
  draw(&XELK_RGB15TrnFace_const, frame, corners);
  EXPECT_EQ(frame.pixel(5, 5), rgb(30, 30, 30));  // 0 + 31 × 31 / 32
}

// A face whose texture row changes by s texels per pixel, its column not at all, drawn through
// the selector with TxtFilter 2; every level of the texture is a colour of its own.
TEST(Rgb15Mip, TheLevelFollowsTheTexelsPerPixelUpToTheLast) {
  const std::vector<uint16_t> levelColours{rgb(31, 0, 0), rgb(0, 31, 0), rgb(0, 0, 31),
                                           rgb(31, 31, 0), rgb(0, 31, 31), rgb(31, 0, 31)};
  struct Case {
    float texelsPerPixel;
    uint32_t level;
  };
  const Case cases[] = {{1.0f, 0}, {2.0f, 0}, {2.01f, 1}, {6.0f, 1},   {6.01f, 2},
                        {14.0f, 2}, {14.01f, 3}, {30.0f, 3}, {100.0f, 3}};
  for (const Case& c : cases) {
    Rgb15Frame frame(20, 20);
    frame.paintLevels(levelColours);
    frame.texture().MipLevels = 3;
    frame.owner().TxtFilter = 2;
    draw(&XELK_RGB15TxtFace, frame,
         {{{0, 0, 0, 0}, {16, 0, 16 * c.texelsPerPixel, 0}, {0, 16, 0, 0}}});
    EXPECT_EQ(frame.pixel(4, 4), levelColours[c.level]) << c.texelsPerPixel << " texels per pixel";
  }
}

TEST(Rgb15Mip, AMapWithoutMipTableIsSampledAtLevelZero) {
  for (const auto& [mip, plain] : {std::pair{&XELK_RGB15TxtFace_M4TPP, &XELK_RGB15TxtFace_4TPP},
                                   std::pair{&XELK_RGB15TxtFace_M1TPP, &XELK_RGB15TxtFace_1TPP}}) {
    Rgb15Frame frame(20, 20);
    frame.randomize(5);
    frame.texture().MipTable = nullptr;
    const std::array<Corner, 3> corners{{{0, 0, 0, 0}, {16, 1, 300, 20}, {2, 16, 7, 260}}};
    const std::vector<uint16_t> background = frame.pixels();
    draw(mip, frame, corners);
    const std::vector<uint16_t> drawn = frame.pixels();
    frame.pixels() = background;
    draw(plain, frame, corners);
    EXPECT_EQ(drawn, frame.pixels());
    EXPECT_NE(drawn, background);
  }
}

// A 4 × 4 map with its extra row; every pixel of the face samples row 1.0, column 3.5: half way
// from the row's last texel to the texel after it in memory, the next row's first.
TEST(Rgb15Bilinear, TheLastColumnBlendsWithTheNextRowsFirstTexel) {
  Rgb15Frame frame(16, 16);
  std::vector<uint16_t> texels(4 * 5, rgb(31, 0, 0));
  texels[1 * 4 + 3] = kBackground;  // row 1, last column
  texels[2 * 4 + 0] = kWhite;       // row 2, first column
  Map map{};
  shapeMap(map, 2, 2);
  map.Pixels = texels.data();
  frame.owner().TxtMap = &map;
  draw(&XELK_RGB15TxtFace_4TPP, frame, {{{1, 1, 1, 3.5f}, {14, 2, 1, 3.5f}, {5, 13, 1, 3.5f}}});
  EXPECT_EQ(frame.pixel(5, 5), rgb(15, 15, 15));  // 0 + 31 × 16 / 32, each channel
}

// A raw map has no extra row: at its last texel the filter takes row 0's first texel, the value
// the extra row of a loaded map holds, and reads nothing past the map (the sanitizer build
// checks the exact-size allocation).
TEST(Rgb15Bilinear, AtARawMapsLastTexelTheFilterReadsNoFurther) {
  const std::array<Corner, 3> corners{{{1, 1, 3.25f, 3.5f}, {14, 2, 3.25f, 3.5f}, {5, 13, 3.25f, 3.5f}}};
  std::vector<uint16_t> withRow(4 * 5);
  for (size_t i = 0; i < withRow.size(); ++i) withRow[i] = static_cast<uint16_t>(i * 1637 & 0x7FFF);
  std::copy_n(withRow.begin(), 4, withRow.begin() + 16);
  std::vector<uint16_t> raw(withRow.begin(), withRow.begin() + 16);
  std::vector<uint16_t> drawn[2];
  for (int i = 0; i < 2; ++i) {
    Rgb15Frame frame(16, 16);
    Map map{};
    shapeMap(map, 2, 2);
    map.Pixels = i == 0 ? withRow.data() : raw.data();
    frame.owner().TxtMap = &map;
    draw(&XELK_RGB15TxtFace_4TPP, frame, corners);
    drawn[i] = frame.pixels();
  }
  EXPECT_EQ(drawn[0], drawn[1]);
  EXPECT_NE(drawn[1][5 * 16 + 5], kBackground);
}

// A map of one texel, such as a mip chain's last level: every neighbour is that texel, and the
// filter reads nothing beyond it.
TEST(Rgb15Bilinear, AOneTexelMapFiltersToItsTexel) {
  std::vector<uint16_t> texel{rgb(9, 18, 27)};
  Map map{};
  shapeMap(map, 0, 0);
  map.Pixels = texel.data();
  Rgb15Frame frame(16, 16);
  frame.owner().TxtMap = &map;
  draw(&XELK_RGB15TxtFace_4TPP, frame, {{{1, 1, 0.3f, 0.7f}, {14, 2, 5.6f, 0.1f}, {5, 13, 2.5f, 9}}});
  EXPECT_EQ(frame.pixel(5, 5), texel[0]);
}

// Fog distances 200 .. 2400, levels 20 .. 240 (the frame's): a depth of 1300 is half way, level
// 130, weight 16; a depth beyond 2400 takes level 240, weight 30; one before 200 level 20,
// weight 2.
TEST(Rgb15Fog, TheLevelRunsLinearlyBetweenTheDistancesAndStopsAtTheFarLevel) {
  struct Case {
    float z;
    uint16_t expected;
  };
  const Case cases[] = {{1300, rgb(15, 15, 15)}, {5000, rgb(29, 29, 29)}, {100, rgb(1, 1, 1)}};
  for (const Case& c : cases) {
    Rgb15Frame frame(16, 16);
    frame.owner().Color = 0;  // black, fogged towards white
    XELK_FogColor = 0xFFFFFF;
    draw(&XELK_RGB15ClrFogFace, frame,
         {{{1, 1, 0, 0, 0, 0, c.z}, {14, 2, 0, 0, 0, 0, c.z}, {5, 13, 0, 0, 0, 0, c.z}}});
    EXPECT_EQ(frame.pixel(5, 5), c.expected) << "depth " << c.z;
  }
}

TEST(Rgb15MapScaleRect, LevelOneAddsTheMapUnchangedAndEachChannelSaturatesAtThirtyOne) {
  std::vector<uint16_t> texels = {rgb(20, 5, 31), rgb(1, 2, 3), rgb(31, 31, 31), rgb(0, 0, 0)};
  Map map{};
  map.Width = 2;
  map.Height = 2;
  map.Pixels = texels.data();
  std::vector<uint16_t> pixels(4 * 4, kBackground);
  XView view{};
  view.Width = 4;
  view.Height = 4;
  view.PixelSize = 2;
  view.Chunky = pixels.data();
  XELK_MapScaleRect15(&view, 0, 0, &map, 2, 2, 0, 0x10000);
  EXPECT_EQ(std::vector<uint16_t>(pixels.begin(), pixels.begin() + 2),
            std::vector<uint16_t>(texels.begin(), texels.begin() + 2));
  EXPECT_EQ(pixels[4], texels[2]);
  EXPECT_EQ(pixels[5], texels[3]);
  XELK_MapScaleRect15(&view, 0, 0, &map, 2, 2, 0, 0x10000);
  EXPECT_EQ(pixels[0], rgb(31, 10, 31));
  EXPECT_EQ(pixels[1], rgb(2, 4, 6));
  EXPECT_EQ(pixels[4], rgb(31, 31, 31));
  // Half the level adds half of each channel, rounded down.
  std::fill(pixels.begin(), pixels.end(), kBackground);
  XELK_MapScaleRect15(&view, 1, 1, &map, 2, 2, 0, 0x8000);
  EXPECT_EQ(pixels[0], kBackground);
  EXPECT_EQ(pixels[4 + 1], rgb(10, 2, 15));
  // A black texel leaves the channels beneath as they are, and like every texel drops the bit
  // above them.
  std::fill(pixels.begin(), pixels.end(), static_cast<uint16_t>(0x8000u | rgb(3, 4, 5)));
  XELK_MapScaleRect15(&view, 0, 0, &map, 2, 2, 0, 0x10000);
  EXPECT_EQ(pixels[4 + 1], rgb(3, 4, 5));
  EXPECT_EQ(pixels[1], rgb(4, 6, 8));
}

}  // namespace

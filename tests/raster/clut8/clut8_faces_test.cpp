// The CLUT8 members' pixel-exact cases: coverage and fill conventions, degenerate faces, wrapping
// texture and bump lookups, clamped table columns, perspective sub-spans, missing tables, the
// plain textured member's span checks, and the scaled blit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/clut8_frame.h"
#include "xelk/clut8_faces.h"
#include "xelk/clut8_map_scale.h"
#include "xelk/face_raster.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/xview.h"

namespace {

constexpr uint8_t kBackground = 0;
constexpr uint8_t kMark = 9;

// Every table of the frame answers kMark, so any member writes kMark exactly where it draws.
void markEverywhere(Clut8Frame& frame) {
  for (auto* table : {&frame.texels(), &frame.env(), &frame.shine(), &frame.shade(),
                      &frame.trans(), &frame.fog(), &frame.fogLevels()}) {
    std::fill(table->begin(), table->end(), kMark);
  }
  std::fill(frame.pixels().begin(), frame.pixels().end(), kBackground);
  frame.owner().ColorPen = kMark;
}


struct Member {
  const char* name;
  XELK_FaceFunc draw;
};

#define MEMBER(name) Member{#name, &XELK_CLUT8##name}

// The triangle (2,1), (20,5), (6,12): opaque members fill rows 1 to 12 with both span ends,
// transparent members leave out the right end of every span and the last row.
TEST(Clut8Coverage, OpaqueAndTransparentFillConventions) {
  struct Case {
    Member member;
    int pixels;
    int firstRow, lastRow;
    std::pair<int, int> firstSpan, lastSpan;
  };
  const Case cases[] = {
      {MEMBER(ClrFace), 107, 1, 12, {2, 2}, {6, 6}},
      {MEMBER(ClrGurFogFace), 107, 1, 12, {2, 2}, {6, 6}},
      {MEMBER(TxtEnvBmpPrsFace), 107, 1, 12, {2, 2}, {6, 6}},
      {MEMBER(TrnFace), 95, 2, 11, {2, 5}, {5, 7}},
      {MEMBER(TrnTxtEnvFogFace), 95, 2, 11, {2, 5}, {5, 7}},
      {MEMBER(TrnTxtEnvBmpPrsFogFace), 95, 2, 11, {2, 5}, {5, 7}},
  };
  for (const Case& c : cases) {
    Clut8Frame frame(24, 16);
    markEverywhere(frame);
    TestFace face(&frame.owner(), {{{2, 1}, {20, 5}, {6, 12}}});
    c.member.draw(&face.face);
    EXPECT_EQ(frame.drawnPixels(kBackground), c.pixels) << c.member.name;
    for (int y = 0; y < frame.height(); ++y) {
      const bool inside = y >= c.firstRow && y <= c.lastRow;
      EXPECT_EQ(frame.drawnSpan(kBackground, y).first >= 0, inside) << c.member.name << " row " << y;
    }
    EXPECT_EQ(frame.drawnSpan(kBackground, c.firstRow), c.firstSpan) << c.member.name;
    EXPECT_EQ(frame.drawnSpan(kBackground, c.lastRow), c.lastSpan) << c.member.name;
  }
}

TEST(Clut8Coverage, DegenerateFacesDrawNothing) {
  struct Case {
    const char* label;
    std::array<Corner, 3> corners;
    std::vector<Member> members;
  };
  const std::vector<Member> integerEdgeMembers = {MEMBER(ClrFace), MEMBER(TrnFace),
                                                  MEMBER(TxtGurFace), MEMBER(TxtPrsFace),
                                                  MEMBER(TrnTxtEnvBmpPrsFogFace)};
  std::vector<Member> all = integerEdgeMembers;
  all.push_back(MEMBER(TxtFace_exp));
  const Case cases[] = {
      {"one integer row", {{{1, 3.2f}, {15, 3.9f}, {7, 3.5f}}}, integerEdgeMembers},
      {"middle corner on the long edge", {{{1, 1}, {5, 5}, {9, 9}}}, all},
      {"all corners on one row", {{{1, 4}, {9, 4}, {5, 4}}}, all},
      {"one point", {{{6, 6}, {6, 6}, {6, 6}}}, all},
  };
  for (const Case& c : cases) {
    for (const Member& m : c.members) {
      Clut8Frame frame(16, 12);
      markEverywhere(frame);
      TestFace face(&frame.owner(), c.corners);
      m.draw(&face.face);
      EXPECT_EQ(frame.drawnPixels(kBackground), 0) << c.label << ": " << m.name;
    }
  }
}

// A face whose corners all carry the same coordinates samples one texel everywhere; the
// texture row is told by one map, the column by another. The affine members start from the
// corner coordinates truncated toward zero, the perspective and the plain textured members from
// 16.16 values whose integer part is the floor.
TEST(Clut8Lookups, TextureCoordinatesWrapAt256) {
  struct Case {
    float texRow, texCol;
    int truncatedRow, truncatedColumn;
    int flooredRow, flooredColumn;
  };
  const Case cases[] = {
      {256.5f, 3.5f, 0, 3, 0, 3},
      {-1.5f, 300.2f, 255, 44, 254, 44},
      {511.9f, -256.5f, 255, 0, 255, 255},
      {1000.0f, 255.99f, 232, 255, 232, 255},
  };
  const std::pair<Member, bool> members[] = {
      {MEMBER(TxtGurFace), true}, {MEMBER(TxtPrsFace), false}, {MEMBER(TxtFace_exp), false}};
  for (const Case& c : cases) {
    for (const auto& [m, truncates] : members) {
      for (const bool rowCoded : {true, false}) {
        Clut8Frame frame(16, 12);
        for (int i = 0; i < 65536; ++i) frame.texels()[i] = uint8_t(rowCoded ? i >> 8 : i);
        for (int i = 0; i < 65536; ++i) frame.shade()[i] = uint8_t(i >> 8);  // identity rows
        std::array<Corner, 3> corners{{{1, 1}, {14, 4}, {5, 10}}};
        for (Corner& k : corners) k.texRow = c.texRow, k.texCol = c.texCol, k.z = 50;
        TestFace face(&frame.owner(), corners);
        m.draw(&face.face);
        const int row = truncates ? c.truncatedRow : c.flooredRow;
        const int column = truncates ? c.truncatedColumn : c.flooredColumn;
        EXPECT_EQ(frame.pixel(6, 5), rowCoded ? row : column)
            << m.name << " at " << c.texRow << ", " << c.texCol;
      }
    }
  }
}

TEST(Clut8Lookups, BumpOffsetMovesTheEnvironmentLookupWithWrapAround) {
  struct Case {
    float envRow, envCol;
    uint16_t offset;
    int row, column;
  };
  const Case cases[] = {
      {10.5f, 20.5f, 256, 11, 20},     // one row down
      {10.5f, 20.5f, 0xFF00, 9, 20},   // -256: one row up
      {10.5f, 20.5f, 1, 10, 21},       // one column right
      {255.5f, 20.5f, 256, 0, 20},     // the sum wraps at 65,536
      {0.5f, 0.5f, 0xFFFF, 255, 255},  // -1 from index 0
  };
  for (const Case& c : cases) {
    for (const bool rowCoded : {true, false}) {
      Clut8Frame frame(16, 12);
      for (int i = 0; i < 65536; ++i) frame.env()[i] = uint8_t(rowCoded ? i >> 8 : i);
      std::fill(frame.bump().begin(), frame.bump().end(), c.offset);
      std::array<Corner, 3> corners{{{1, 1}, {14, 4}, {5, 10}}};
      for (Corner& k : corners) k.envRow = c.envRow, k.envCol = c.envCol;
      TestFace face(&frame.owner(), corners);
      XELK_CLUT8EnvBmpFace(&face.face);
      EXPECT_EQ(frame.pixel(6, 5), rowCoded ? c.row : c.column) << c.envRow << " + " << c.offset;
    }
  }
}

// Intensity and depth run past their tables on thin faces; the column read stays at the ends.
// The surface pen is its low byte in every stage.
TEST(Clut8Lookups, TableColumnsAndRowsStayInsideTheirTables) {
  struct Case {
    const char* label;
    Member member;
    int32_t light;
    float z;
    uint32_t colorPen;
    int row, column;  // entry of the shade or fog table expected everywhere
  };
  const Case cases[] = {
      {"intensity above 255", MEMBER(ClrGurFace), 400, 100, 5, 5, 255},
      {"intensity below 0", MEMBER(ClrGurFace), -50, 100, 5, 5, 0},
      {"pen above 255", MEMBER(ClrGurFace), 100, 100, 0x1FF, 0xFF, 100},
      {"depth past the table", MEMBER(ClrFogFace), 0, 40000, 7, 7, 32767},
      {"depth below 0", MEMBER(ClrFogFace), 0, -5, 7, 7, 0},
      {"fog row of a pen above 255", MEMBER(ClrFogFace), 0, 300, 0x2AB, 0xAB, 300},
  };
  for (const Case& c : cases) {
    Clut8Frame frame(16, 12);
    frame.randomize(3);
    std::iota(frame.fogLevels().begin(), frame.fogLevels().end(), 0);  // level = depth & 255
    frame.owner().ColorPen = c.colorPen;
    std::array<Corner, 3> corners{{{1, 1}, {14, 4}, {5, 10}}};
    for (Corner& k : corners) k.light = c.light, k.z = c.z;
    TestFace face(&frame.owner(), corners);
    c.member.draw(&face.face);
    const bool fog = c.member.draw == &XELK_CLUT8ClrFogFace;
    const int column = fog ? frame.fogLevels()[c.column] : c.column;
    const std::vector<uint8_t>& table = fog ? frame.fog() : frame.shade();
    EXPECT_EQ(frame.pixel(6, 5), table[c.row * 256 + column]) << c.label;
  }
}

// One row of ten pixels from (0, 0) to (9, 0), the long edge straight down on the left: the
// texture column runs from 0 at z = 1 to 200 at z = 4. With PrsShift 3 the row is drawn as 8 and
// 2 pixels, and the last two step with increments aimed 8 pixels on (past the row's end, where
// 1/z has turned negative), not at the row's last pixel.
TEST(Clut8Perspective, SubSpansOf8And2PixelsWithFullLengthIncrements) {
  Clut8Frame frame(12, 12);
  for (int i = 0; i < 65536; ++i) frame.texels()[i] = uint8_t(i);  // texel = column
  frame.owner().PrsShift = 3;
  TestFace face(&frame.owner(),
                {{{0, 0, 0, 0, 0, 0, 1}, {9, 0, 0, 200, 0, 0, 4}, {0, 10, 0, 0, 0, 0, 1}}});
  XELK_CLUT8TxtPrsFace(&face.face);

  // Along the row 1/z and column/z change by these per pixel; a sub-span is 8 of them.
  const float q0 = 1.0f, v1 = 200.0f * 0.25f * 65536.0f;
  const float subQ = (0.0f - (0.25f - q0)) / -9.0f * 8.0f;
  const float subV = (0.0f - v1) / -9.0f * 8.0f;
  const float q8 = q0 + subQ, q16 = q8 + subQ;
  const float column8 = 0.0f + subV, column16 = column8 + subV;
  const int32_t step8 = int32_t(column8 * (1.0f / q8)) >> 3;
  const int32_t at8 = 8 * step8;
  const int32_t step16 = (int32_t(column16 * (1.0f / q16)) - at8) >> 3;
  ASSERT_LT(step16, 0) << "the second sub-span must aim past the row";
  std::vector<int> expected;
  for (int x = 0; x < 8; ++x) expected.push_back(((x * step8) >> 16) & 255);
  for (int x = 0; x < 2; ++x) expected.push_back(((at8 + x * step16) >> 16) & 255);
  std::vector<int> drawn;
  for (int x = 0; x < 10; ++x) drawn.push_back(frame.pixel(x, 0));
  EXPECT_EQ(drawn, expected);
}

TEST(Clut8Perspective, ShiftsBeyond16DrawAs16) {
  std::vector<uint8_t> pictures[3];
  const uint32_t shifts[] = {16, 40, 2};
  for (int i = 0; i < 3; ++i) {
    Clut8Frame frame(64, 40);
    frame.randomize(11);
    std::fill(frame.pixels().begin(), frame.pixels().end(), kBackground);
    frame.owner().PrsShift = shifts[i];
    TestFace face(&frame.owner(), {{{1, 2, 0, 0, 0, 0, 10}, {62, 10, 0, 255, 0, 0, 90},
                                    {20, 38, 255, 40, 0, 0, 30}}});
    XELK_CLUT8TxtPrsFace(&face.face);
    pictures[i] = frame.pixels();
  }
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_NE(pictures[0], pictures[2]);
}

// A member whose map or table is missing, or whose map does not fit its indexing, draws nothing.
TEST(Clut8Tables, MissingOrUnfitTablesDrawNothing) {
  Map small{};
  small.Width = small.Height = 128;
  small.WidthShift = small.HeightShift = 7;
  small.WidthMask = small.HeightMask = 127;
  Map odd{};
  odd.Width = 100;
  odd.Height = 64;
  odd.WidthShift = 6;
  odd.WidthMask = 63;
  odd.HeightMask = 63;
  LUT noTable{};
  struct Case {
    const char* label;
    XELK_FaceFunc draw;
    void (*spoil)(Clut8Frame&, Map& small, Map& odd, LUT& noTable);
  };
  const Case cases[] = {
      {"no texture", &XELK_CLUT8TxtGurFace, [](Clut8Frame& f, Map&, Map&, LUT&) { f.owner().TxtMap = nullptr; }},
      {"128 x 128 texture", &XELK_CLUT8TrnTxtPrsFace,
       [](Clut8Frame& f, Map& s, Map&, LUT&) { s.Pixels = f.texels().data(); f.owner().TxtMap = &s; }},
      {"bump map without plane", &XELK_CLUT8EnvBmpFace, [](Clut8Frame& f, Map&, Map&, LUT&) { f.bumpMap().Bump = nullptr; }},
      {"no environment texels", &XELK_CLUT8EnvFace, [](Clut8Frame& f, Map&, Map&, LUT&) { f.owner().EnvTexels = nullptr; }},
      {"no shine table", &XELK_CLUT8TxtEnvFace, [](Clut8Frame&, Map&, Map&, LUT&) { XELK_ShineLUT = nullptr; }},
      {"no shade record", &XELK_CLUT8ClrGurFace, [](Clut8Frame&, Map&, Map&, LUT&) { XELK_GouraudShadeLUT = nullptr; }},
      {"shade record without table", &XELK_CLUT8ClrGurFace, [](Clut8Frame&, Map&, Map&, LUT& l) { XELK_GouraudShadeLUT = &l; }},
      {"no transparency table", &XELK_CLUT8TrnFace, [](Clut8Frame& f, Map&, Map&, LUT&) { f.owner().TransTable = nullptr; }},
      {"no fog levels", &XELK_CLUT8ClrFogFace, [](Clut8Frame&, Map&, Map&, LUT&) { XELK_FogIndexTable = nullptr; }},
      {"no fog table", &XELK_CLUT8TxtEnvBmpPrsFogFace, [](Clut8Frame&, Map&, Map&, LUT&) { XELK_FogLUTdata = nullptr; }},
      {"plain textured, no texture", &XELK_CLUT8TxtFace_exp, [](Clut8Frame& f, Map&, Map&, LUT&) { f.owner().TxtMap = nullptr; }},
      {"plain textured, 100 texels wide", &XELK_CLUT8TxtFace_exp,
       [](Clut8Frame& f, Map&, Map& o, LUT&) { o.Pixels = f.texels().data(); f.owner().TxtMap = &o; }},
  };
  for (const Case& c : cases) {
    Clut8Frame frame(16, 12);
    markEverywhere(frame);
    c.spoil(frame, small, odd, noTable);
    TestFace face(&frame.owner(), {{{1, 1}, {14, 4}, {5, 10}}});
    c.draw(&face.face);
    EXPECT_EQ(frame.drawnPixels(kBackground), 0) << c.label;
  }
}

// The plain textured member abandons a face at the first span that is inverted or leaves the
// buffer, with a line on standard output; the rows above it stay drawn.
TEST(Clut8PlainTextured, FaultySpansPrintTheirLineAndEndTheFace) {
  struct Case {
    const char* label;
    std::array<Corner, 3> corners;
    std::string line;
    int failingRow;  // this row and those below stay empty; every row above is drawn
    int firstRow;
    int width = 32;
  };
  const Case cases[] = {
      {"starts left of the buffer, long edge left", {{{-1, 2}, {8, 5}, {1, 9}}},
       "lr:xli < 0\n", 2, 2},
      {"starts left of the buffer, long edge right", {{{9, 2}, {-1, 5}, {8, 9}}},
       "rl:(xli-xlri) < 0\n", 5, 2},
      {"reaches the right border, long edge left", {{{2, 2}, {31.5f, 6}, {4, 10}}},
       "lr:(xli+xlri) >= XELK_ChunkyWidth\n", 6, 2},
      {"reaches the right border, long edge right", {{{31.5f, 2}, {20, 6}, {30, 10}}},
       "rl:xli >= XELK_ChunkyWidth\n", 2, 2},
      // Nearly flat faces whose 16.16 steps misjudge or cross the sides.
      {"sides cross, long edge right", {{{0, 0}, {0.0005f, 50}, {0, 100}}}, "rl:xlri < 0\n", 50, 0},
      {"sides cross, long edge left",
       {{{42.2566986f, 0}, {38.130909f, 14.7101793f}, {32.3767509f, 35.2208023f}}},
       "lr:xlri < 0\n", 33, 0, 80},
      {"sides cross lower down, long edge right",
       {{{25.3456497f, 0}, {30.4620895f, 37.9008598f}, {34.2022514f, 65.4888f}}},
       "rl:xlri < 0\n", 64, 0, 80},
  };
  for (const Case& c : cases) {
    Clut8Frame frame(c.width, 110);
    markEverywhere(frame);
    TestFace face(&frame.owner(), c.corners);
    testing::internal::CaptureStdout();
    XELK_CLUT8TxtFace_exp(&face.face);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.label;
    for (int y = 0; y < frame.height(); ++y) {
      const bool drawn = frame.drawnSpan(kBackground, y).first >= 0;
      EXPECT_EQ(drawn, y >= c.firstRow && y < c.failingRow) << c.label << " row " << y;
    }
  }
}

// The blit's source position for a target pixel: a map of 64 × 64 whose texel is its column
// (or its row), blended as texel + pen beneath, modulo 256.
class MapScaleRectTest : public ::testing::Test {
 protected:
  MapScaleRectTest() {
    map_.Width = map_.Height = 64;
    map_.Pixels = texels_.data();
    for (int i = 0; i < 256; ++i) {
      for (int b = 0; b < 256; ++b) blend_[i * 256 + b] = uint8_t(i + b);
    }
    lut_.Table = blend_.data();
    view_.Width = 32;
    view_.Height = 16;
    view_.Chunky = chunky_.data();
    for (size_t i = 0; i < chunky_.size(); ++i) chunky_[i] = uint8_t(i * 7);
    background_ = chunky_;
  }

  void code(bool byRow) {
    for (int i = 0; i < 64 * 64; ++i) texels_[i] = uint8_t(byRow ? i / 64 : i % 64);
  }
  // The pen expected at a view pixel covered by the rectangle: the texel `steps` steps into the
  // source, blended with the background.
  uint8_t expected(int x, int y, int steps, int target) const {
    const uint32_t step = (64u << 16) / uint32_t(target);
    return uint8_t(((uint32_t(steps) * step) >> 16) + background_[y * 32 + x]);
  }

  std::vector<uint8_t> texels_ = std::vector<uint8_t>(64 * 64);
  std::vector<uint8_t> blend_ = std::vector<uint8_t>(65536);
  std::vector<uint8_t> chunky_ = std::vector<uint8_t>(32 * 16);
  std::vector<uint8_t> background_;
  Map map_{};
  LUT lut_{};
  XView view_{};
};

TEST_F(MapScaleRectTest, ClipsAtEachBorder) {
  struct Case {
    const char* label;
    int x, y, width, height;
    int firstColumn, columns, firstRow, rows;  // the part of the view drawn
  };
  const Case cases[] = {
      {"inside", 4, 2, 20, 10, 4, 20, 2, 10},
      {"ten columns left of the view", -10, 0, 40, 16, 0, 30, 0, 16},
      {"past the right border", 20, 3, 40, 5, 20, 12, 3, 5},
      {"above the top", 0, -5, 16, 20, 0, 16, 0, 15},
      {"past the bottom", 0, 12, 8, 8, 0, 8, 12, 4},
      {"wholly left", -40, 0, 40, 16, 0, 0, 0, 0},
      {"wholly right", 32, 0, 8, 8, 0, 0, 0, 0},
      {"wholly below", 0, 16, 8, 8, 0, 0, 0, 0},
      {"no width", 2, 2, 0, 8, 0, 0, 0, 0},
      {"no height", 2, 2, 8, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    for (const bool byRow : {false, true}) {
      code(byRow);
      chunky_ = background_;
      XELK_MapScaleRect(&view_, c.x, c.y, &map_, c.width, c.height, &lut_);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
          const bool inside = x >= c.firstColumn && x < c.firstColumn + c.columns &&
                              y >= c.firstRow && y < c.firstRow + c.rows;
          const uint8_t want = !inside ? background_[y * 32 + x]
                               : byRow ? expected(x, y, y - c.y, c.height)
                                       : expected(x, y, x - c.x, c.width);
          ASSERT_EQ(chunky_[y * 32 + x], want) << c.label << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(MapScaleRectTest, BlendModeDrawsIntoTheFrameBuffer) {
  code(false);
  std::vector<uint8_t> frame(32 * 16, 0);
  view_.Flags = XViewBlend;
  view_.Buffer1 = view_.Chunky;
  view_.Buffer2 = frame.data();
  XELK_MapScaleRect(&view_, 0, 0, &map_, 32, 16, &lut_);
  EXPECT_EQ(chunky_, background_);
  EXPECT_EQ(frame[5], 10);  // column 5 of 32 samples texel 10 of 64, on pen 0
}

}  // namespace

// Every CLUT8 member against the slow reference on random faces inside a view: any stage that
// is composed, ordered or indexed differently changes pixels, since all tables are random.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/raster/clut8/clut8_members.h"
#include "tests/raster/clut8/clut8_reference.h"
#include "tests/support/clut8_frame.h"
#include "xelk/clut8_faces.h"
#include "xelk/face_raster.h"

namespace {

constexpr int32_t kWidth = 61;
constexpr int32_t kHeight = 47;

struct RandomFace {
  std::array<Corner, 3> corners;
  uint32_t prsShift;
  uint32_t colorPen;
};

// Faces of several shapes: anywhere in the view, thin slivers, flat tops and bottoms (two
// corners on one row), and small ones; attributes range past the tables so that wrapping and
// clamping are exercised.
std::vector<RandomFace> randomFaces(uint32_t seed, int count) {
  std::mt19937 random(seed);
  const auto uniform = [&](float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(random() % 1000000) / 1000000.0f;
  };
  std::vector<RandomFace> faces;
  for (int i = 0; i < count; ++i) {
    RandomFace f{};
    const int shape = i % 4;
    const float cx = uniform(0, kWidth), cy = uniform(0, kHeight);
    for (Corner& c : f.corners) {
      switch (shape) {
        case 0:
          c.x = uniform(0, kWidth);
          c.y = uniform(0, kHeight);
          break;
        case 1:  // small
          c.x = std::min(uniform(cx, cx + 5), kWidth - 0.01f);
          c.y = std::min(uniform(cy, cy + 5), kHeight - 0.01f);
          break;
        default:  // thin or flat: a wide spread one way, little the other
          c.x = uniform(0, kWidth);
          c.y = std::min(uniform(cy, cy + 1.5f), kHeight - 0.01f);
          break;
      }
      c.texRow = uniform(-400, 400);
      c.texCol = uniform(-400, 400);
      c.envRow = uniform(-60, 600);
      c.envCol = uniform(-60, 600);
      c.z = i % 7 == 0 ? uniform(20000, 45000) : uniform(20, 3000);
      c.light = static_cast<int32_t>(uniform(-40, 300));
    }
    if (shape == 3) f.corners[1].y = f.corners[0].y;  // a flat top or bottom
    f.prsShift = random() % 6;
    f.colorPen = random() % 256;
    faces.push_back(f);
  }
  return faces;
}

struct Comparison {
  int differences = 0;
  int drawn = 0;  // pixels the member changed
  std::string first;
};

// Draws every face with the member and with the reference on the same background and counts
// the pixels where they disagree. `reference` returns the line the member is expected to print.
template <class Reference>
Comparison compare(Clut8Frame& frame, XELK_FaceFunc member, Reference&& reference,
                   const std::vector<RandomFace>& faces) {
  Comparison result;
  const std::vector<uint8_t> background = frame.pixels();
  for (size_t i = 0; i < faces.size(); ++i) {
    frame.owner().PrsShift = faces[i].prsShift;
    frame.owner().ColorPen = faces[i].colorPen;
    TestFace face(&frame.owner(), faces[i].corners);
    frame.pixels() = background;
    testing::internal::CaptureStdout();
    member(&face.face);
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::vector<uint8_t> drawn = frame.pixels();
    frame.pixels() = background;
    const std::string expectedLine = reference(face.face);
    if (printed != expectedLine && result.first.empty()) {
      result.first = "face " + std::to_string(i) + " printed \"" + printed + "\"";
    }
    for (size_t p = 0; p < drawn.size(); ++p) {
      if (drawn[p] != background[p]) ++result.drawn;
      if (drawn[p] == frame.pixels()[p]) continue;
      if (result.differences++ == 0 && result.first.empty()) {
        result.first = "face " + std::to_string(i) + " pixel (" + std::to_string(p % kWidth) +
                       ", " + std::to_string(p / kWidth) + ")";
      }
    }
  }
  return result;
}

class Clut8ReferenceTest : public ::testing::Test {
 protected:
  Clut8ReferenceTest() { frame_.randomize(20260107); }

  Clut8Frame frame_{kWidth, kHeight};
  const std::vector<RandomFace> faces_ = randomFaces(7, 400);
};

TEST_F(Clut8ReferenceTest, EveryEffectMemberDrawsAsTheReference) {
  for (const Clut8MemberCase& m : clut8Members()) {
    const Comparison c = compare(
        frame_, m.function,
        [&](const Face& face) {
          clut8ReferenceFace(m.effects, face);
          return std::string();
        },
        faces_);
    EXPECT_EQ(c.differences, 0) << m.name << ": first at " << c.first;
    EXPECT_TRUE(c.first.empty() || c.differences > 0) << m.name << ": " << c.first;
    EXPECT_GT(c.drawn, 20000) << m.name;
  }
}

TEST_F(Clut8ReferenceTest, PlainTexturedMemberDrawsAsTheReferenceOnPowerOfTwoMaps) {
  Map wide{};
  wide.Width = 64;
  wide.Height = 32;
  wide.WidthShift = 6;
  wide.HeightShift = 5;
  wide.WidthMask = 63;
  wide.HeightMask = 31;
  wide.Pixels = frame_.texels().data();
  wide.Flags = MFPowerOfTwo;
  for (Map* map : {&frame_.texture(), &wide}) {
    frame_.owner().TxtMap = map;
    const Comparison c = compare(frame_, &XELK_CLUT8TxtFace_exp, clut8ReferenceTxtFaceExp, faces_);
    EXPECT_EQ(c.differences, 0) << map->Width << " x " << map->Height << ": first at " << c.first;
    EXPECT_TRUE(c.first.empty() || c.differences > 0) << c.first;
    EXPECT_GT(c.drawn, 10000) << map->Width << " x " << map->Height;
  }
}

TEST(Clut8Members, EachSitsInTheDispatchCellOfItsBits) {
  const std::vector<Clut8MemberCase> members = clut8Members();
  EXPECT_EQ(members.size(), 55u);
  for (const Clut8MemberCase& m : members) {
    EXPECT_EQ(XELK_RCLUT8FFuncTable[m.effects], m.function) << m.name;
  }
  EXPECT_EQ(XELK_RCLUT8FFuncTable[XELK_RTTxt], &XELK_CLUT8TxtFace_exp);
}

}  // namespace

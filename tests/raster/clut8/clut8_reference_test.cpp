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
#include "tests/support/face_comparison.h"
#include "xelk/clut8_faces.h"
#include "xelk/face_raster.h"

namespace {

constexpr int32_t kWidth = 61;
constexpr int32_t kHeight = 47;

// Intensities run past the shade table's 0..255 so that its clamp is exercised.
int32_t clut8Light(std::mt19937& random) {
  return static_cast<int32_t>(-40.0f + 340.0f * static_cast<float>(random() % 1000000) / 1000000.0f);
}

// The member against the reference, the face's pen and PrsShift put on the owner first.
template <class Reference>
Comparison compare(Clut8Frame& frame, XELK_FaceFunc member, Reference&& reference,
                   const std::vector<RandomFace>& faces) {
  return compareFaces(
      frame, &frame.owner(), member,
      [&](const RandomFace& f) {
        frame.owner().PrsShift = f.prsShift;
        frame.owner().ColorPen = f.colour % 256;
      },
      reference, faces);
}

class Clut8ReferenceTest : public ::testing::Test {
 protected:
  Clut8ReferenceTest() { frame_.randomize(20260107); }

  Clut8Frame frame_{kWidth, kHeight};
  const std::vector<RandomFace> faces_ = randomFaces(7, 400, kWidth, kHeight, clut8Light);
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

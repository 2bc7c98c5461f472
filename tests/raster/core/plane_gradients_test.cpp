// The packed plane gradients against the one-attribute forms, bit for bit, over random faces of
// every shape: ordinary, thin, with corners on one row or one column, collinear and coincident
// (no area: the quotients are infinities and NaNs, which must match too). The packing of a
// member's attributes into lanes is checked through a set with gaps and more than one register.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "raster/core/float_lanes.h"
#include "raster/core/plane_gradients.h"

namespace {

enum TestInterpolant : uint8_t { kA, kB, kSkipped, kC, kDivided, kD, kE, kTestCount };

// Five affine attributes, one taken from the perspective division and one not carried.
struct TestSet {
  using Interpolant = TestInterpolant;
  static constexpr size_t kInterpolantCount = kTestCount;
  static constexpr bool interpolates(TestInterpolant a) { return a != kSkipped; }
  static constexpr bool perspective(TestInterpolant a) { return a == kDivided; }
};
static_assert(AffineLanes<TestSet>::kCount == 5 && AffineLanes<TestSet>::kRegisters == 2);

constexpr TestInterpolant kAffine[] = {kA, kB, kC, kD, kE};

struct RandomFace {
  std::mt19937 random{4242};
  std::uniform_real_distribution<float> coordinate{0.0f, 1919.0f};
  std::uniform_real_distribution<float> value{-300.0f, 300.0f};
  std::uniform_int_distribution<int> shape{0, 5};

  PlaneGradients next() {
    Vertex v[3]{};
    for (Vertex& c : v) c.ScreenX = coordinate(random), c.ScreenY = coordinate(random);
    switch (shape(random)) {
      case 0: v[1].ScreenY = v[0].ScreenY; break;                      // flat top or bottom
      case 1: v[2].ScreenY = v[1].ScreenY = v[0].ScreenY; break;       // one row
      case 2: v[2].ScreenX = v[1].ScreenX = v[0].ScreenX; break;       // one column
      case 3:                                                          // collinear
        v[2].ScreenX = 2 * v[1].ScreenX - v[0].ScreenX;
        v[2].ScreenY = 2 * v[1].ScreenY - v[0].ScreenY;
        break;
      case 4: v[2] = v[1] = v[0]; break;                               // one point
      default: v[1].ScreenX = v[0].ScreenX + 0.001f; break;           // thin
    }
    const Face face{};
    Face f = face;
    for (int i = 0; i < 3; ++i) f.Vert[i] = &v[i];
    return PlaneGradients::of(sortByScreenY(f));
  }
};

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(PlaneGradients, LanesMatchTheOneAttributeFormsBitForBit) {
  RandomFace faces;
  for (int trial = 0; trial < 100000; ++trial) {
    const PlaneGradients plane = faces.next();
    FloatLanes a0, a1, a2;
    for (size_t i = 0; i < kFloatLanes; ++i) {
      a0[i] = faces.value(faces.random), a1[i] = faces.value(faces.random), a2[i] = faces.value(faces.random);
    }
    if (trial % 7 == 0) a1[3] = a0[3], a2[3] = a0[3];  // a constant attribute
    const PlaneGradients::Lanes g = plane.ofLanes(a0, a1, a2);
    for (size_t i = 0; i < kFloatLanes; ++i) {
      ASSERT_EQ(bits(g.perPixel[i]), bits(plane.perPixel(a0[i], a1[i], a2[i]))) << "d " << plane.d;
      ASSERT_EQ(bits(g.perRow[i]), bits(plane.perRow(a0[i], a2[i]))) << "d " << plane.d;
    }
  }
}

TEST(PlaneGradients, OfAttributesKeepsEveryAttributeInItsOwnLane) {
  RandomFace faces;
  for (int trial = 0; trial < 1000; ++trial) {
    const PlaneGradients plane = faces.next();
    AffineLanes<TestSet> a0, a1, a2;
    float v0[kTestCount], v1[kTestCount], v2[kTestCount];
    for (TestInterpolant a : kAffine) {
      a0.set(a, v0[a] = faces.value(faces.random));
      a1.set(a, v1[a] = faces.value(faces.random));
      a2.set(a, v2[a] = faces.value(faces.random));
    }
    const PlaneGradients::OfAttributes<TestSet> g = plane.ofAttributes(a0, a1, a2);
    for (TestInterpolant a : kAffine) {
      ASSERT_EQ(bits(g.perPixel[a]), bits(plane.perPixel(v0[a], v1[a], v2[a]))) << int(a);
      ASSERT_EQ(bits(g.perRow[a]), bits(plane.perRow(v0[a], v2[a]))) << int(a);
    }
  }
}

}  // namespace

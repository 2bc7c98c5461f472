// Evaluating a track: the segment that holds a frame, and the values held, lined or splined
// along it.
#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <random>
#include <vector>

#include "tests/anim/kochanek_bartels_reference.h"
#include "tests/anim/track_fixture.h"
#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"

namespace {

using xelk::test::FloatTrack;
using xelk::test::KeySpec;
using xelk::test::ReferenceKey;

constexpr uint32_t kLine = KFInterpolate;
constexpr uint32_t kSpline = KFInterpolate | KFSpline;

float valueAt(const FloatTrack& track, uint32_t frame) {
  float t = -1.0f;
  Keyframe* start = XELK_SetFrame(const_cast<KeyframeTrack*>(&track.track), frame, &t);
  float out = -999.0f;
  XELK_SetFrameValueFLOAT(start, &out, 1, t);
  return out;
}

TEST(SetFrame, FindsTheKeyThatStartsTheSegmentAndTheWayAlongIt) {
  FloatTrack track{{10, {}}, {20, {}}};
  struct Case {
    uint32_t frame;
    int start;
    float fraction;
  };
  for (const Case& c : {Case{5, 0, 0.0f}, Case{10, 0, 0.0f}, Case{15, 0, 0.5f}, Case{17, 0, 0.7f},
                        Case{20, 1, 0.0f}, Case{25, 1, 0.0f}}) {
    float fraction = -1.0f;
    EXPECT_EQ(XELK_SetFrame(&track.track, c.frame, &fraction), track.at(c.start)) << c.frame;
    EXPECT_EQ(fraction, c.fraction) << c.frame;
  }
  KeyframeTrack empty{};
  for (KeyframeTrack* none : {&empty, static_cast<KeyframeTrack*>(nullptr)}) {
    float fraction = -1.0f;
    EXPECT_EQ(XELK_SetFrame(none, 3, &fraction), nullptr);
    EXPECT_EQ(fraction, 0.0f);
  }
}

TEST(SetFrame, FramesCompareUnsigned) {
  FloatTrack track{{0x7FFFFFFF, {1.0f}}, {0x80000001u, {3.0f}, kLine}};
  EXPECT_EQ(valueAt(track, 0x80000000u), 2.0f);
  EXPECT_EQ(valueAt(track, 0xFFFFFFFFu), 3.0f);
  EXPECT_EQ(valueAt(track, 5), 1.0f);
}

TEST(SetFrameValue, HoldJumpAndLineAsTheEndKeyAsks) {
  FloatTrack held{{0, {1.0f}}, {10, {5.0f}}};
  FloatTrack line{{0, {0.0f}}, {4, {8.0f}, kLine}};
  struct Case {
    const char* what;
    const FloatTrack& track;
    uint32_t frame;
    float value;
  };
  const Case cases[] = {
      {"held at the start", held, 0, 1.0f},   {"held midway", held, 5, 1.0f},
      {"held to the frame before", held, 9, 1.0f}, {"jumps on the end key", held, 10, 5.0f},
      {"stays after it", held, 15, 5.0f},     {"line at 0.25 of 0 to 8", line, 1, 2.0f},
      {"line at 0.75", line, 3, 6.0f},        {"line at its end", line, 4, 8.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(valueAt(c.track, c.frame), c.value) << c.what;
}

TEST(SetFrameValue, FractionOutsideTheSegmentGivesItsEnds) {
  FloatTrack track{{0, {1.0f, 2.0f}}, {10, {3.0f, 4.0f}, kSpline}};
  struct Case {
    float fraction;
    std::vector<float> out;
  };
  for (const Case& c : {Case{0.0f, {1.0f, 2.0f}}, Case{-0.5f, {1.0f, 2.0f}}, Case{1.0f, {3.0f, 4.0f}},
                        Case{7.0f, {3.0f, 4.0f}}}) {
    std::vector<float> out(2, -1.0f);
    XELK_SetFrameValueFLOAT(track.at(0), out.data(), 2, c.fraction);
    EXPECT_EQ(out, c.out) << c.fraction;
  }
  // The last key has no segment after it: its values are held.
  std::vector<float> out(2, -1.0f);
  XELK_SetFrameValueFLOAT(track.at(1), out.data(), 2, 0.5f);
  EXPECT_EQ(out, (std::vector<float>{3.0f, 4.0f}));
}

TEST(SetFrameValue, CountZeroAndNullKeyWriteNothing) {
  FloatTrack track{{0, {1.0f}}, {10, {3.0f}, kLine}};
  float out = -1.0f;
  XELK_SetFrameValueFLOAT(track.at(0), &out, 0, 0.5f);
  XELK_SetFrameValueFLOAT(nullptr, &out, 1, 0.5f);
  EXPECT_EQ(out, -1.0f);
}

// One pair of keys, no neighbours: with tension, continuity and bias 0 the tangents are the chord
// and the cubic is the straight line; with tension 1 they vanish and the curve eases in and out.
TEST(SetFrameValue, SplineThroughOnePair) {
  struct Case {
    const char* what;
    float tension;
    float (*expected)(float t);
  };
  const Case cases[] = {
      {"plain: a straight line", 0.0f, [](float t) { return 2.0f + 8.0f * t; }},
      {"tension 1: smoothstep", 1.0f, [](float t) { return 2.0f + 8.0f * (3 * t * t - 2 * t * t * t); }},
  };
  for (const Case& c : cases) {
    FloatTrack track{{0, {2.0f}, 0, c.tension}, {10, {10.0f}, kSpline, c.tension}};
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f, 0.95f}) {
      float out = 0.0f;
      XELK_SetFrameValueFLOAT(track.at(0), &out, 1, t);
      EXPECT_NEAR(out, c.expected(t), 4 * FLT_EPSILON * 10.0f) << c.what << " at " << t;
    }
  }
  // Easing: close to each end the eased curve moves much less than the line.
  FloatTrack eased{{0, {0.0f}, 0, 1.0f}, {10, {1.0f}, kSpline, 1.0f}};
  float early = 0.0f;
  XELK_SetFrameValueFLOAT(eased.at(0), &early, 1, 0.05f);
  EXPECT_LT(early, 0.01f);
}

// Random keys, tension, continuity, bias and fractions against the independent evaluation. The
// engine computes in single precision, about twenty operations on terms no larger than the
// reference's `scale`: each may round by half an ulp, so 64 × FLT_EPSILON × scale bounds it.
TEST(SetFrameValue, SplineMatchesTheDoublePrecisionKochanekBartelsEvaluation) {
  std::mt19937 random(20261224);
  std::uniform_int_distribution<uint32_t> gap(1, 30);
  std::uniform_real_distribution<float> parameter(-1.0f, 1.0f);
  std::uniform_real_distribution<float> value(-100.0f, 100.0f);
  std::uniform_real_distribution<float> fraction(0.001f, 0.999f);
  constexpr int kKeys = 5;
  constexpr int kValues = 3;
  for (int trial = 0; trial < 400; ++trial) {
    KeyframeTrack track{};
    std::vector<Keyframe*> keys;
    uint32_t frame = gap(random);
    for (int k = 0; k < kKeys; ++k) {
      keys.push_back(xelk::test::newFloatKey(
          &track, {frame, {value(random), value(random), value(random)}, kSpline, parameter(random),
                   parameter(random), parameter(random)}));
      frame += gap(random);
    }
    const auto reference = [&](int k, int i) {
      const Keyframe* key = keys[k];
      return ReferenceKey{double(key->Frame), double(xelk::test::valuesOf(keys[k])[i]), key->Tension,
                          key->Continuity, key->Bias};
    };
    for (int s = 0; s + 1 < kKeys; ++s) {  // first and last segments lack a neighbour
      const float t = fraction(random);
      float out[kValues];
      XELK_SetFrameValueFLOAT(keys[s], out, kValues, t);
      for (int i = 0; i < kValues; ++i) {
        const auto p = s > 0 ? std::optional(reference(s - 1, i)) : std::nullopt;
        const auto q = s + 2 < kKeys ? std::optional(reference(s + 2, i)) : std::nullopt;
        const auto expected = xelk::test::kochanekBartels(p, reference(s, i), reference(s + 1, i), q, t);
        ASSERT_NEAR(out[i], expected.value, 64 * FLT_EPSILON * expected.scale)
            << "trial " << trial << ", segment " << s << ", value " << i << ", t " << t;
      }
    }
    for (Keyframe* key : keys) {
      const TagItem from[] = {{XELKT_KFFromTrack, xelk::test::word(&track)}, {TAG_DONE, 0}};
      XELK_DeleteKeyframeA(key, from);
    }
  }
}

// Uneven spacing changes the tangents: the same values at other frames give another curve, and
// the one the reference draws.
TEST(SetFrameValue, SplineTangentsFollowTheKeySpacing) {
  FloatTrack even{{0, {0.0f}}, {10, {10.0f}, kSpline}, {20, {15.0f}, kSpline}, {30, {40.0f}, kSpline}};
  FloatTrack uneven{{0, {0.0f}}, {10, {10.0f}, kSpline}, {12, {15.0f}, kSpline}, {40, {40.0f}, kSpline}};
  float a = 0.0f, b = 0.0f;
  XELK_SetFrameValueFLOAT(even.at(1), &a, 1, 0.5f);
  XELK_SetFrameValueFLOAT(uneven.at(1), &b, 1, 0.5f);
  EXPECT_NE(a, b);
  const auto expected = xelk::test::kochanekBartels(ReferenceKey{0, 0}, ReferenceKey{10, 10},
                                                    ReferenceKey{12, 15}, ReferenceKey{40, 40}, 0.5);
  EXPECT_NEAR(b, expected.value, 64 * FLT_EPSILON * expected.scale);
}

}  // namespace

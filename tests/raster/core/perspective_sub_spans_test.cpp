// The perspective sub-span splitter: what the per-sub-span hook is handed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "numeric/fixed_point.h"
#include "raster/core/perspective_sub_spans.h"

namespace {

// A texture row from the perspective division and a light level stepped affinely.
enum ToyInterpolant : uint8_t { kRow, kLevel, kToyCount };

struct ToySet {
  using Interpolant = ToyInterpolant;
  static constexpr size_t kInterpolantCount = kToyCount;
  static constexpr bool interpolates(ToyInterpolant) { return true; }
  static constexpr bool perspective(ToyInterpolant a) { return a == kRow; }
};
static_assert(InterpolantSet<ToySet>);

struct SubSpan {
  int32_t pixels;
  int32_t rowIncrement;
  int32_t levelIncrement;
};

// Sub-spans of 2^shift pixels from a span starting at depth 1 with texture row 0 and reaching
// depth 1 + shrink and row 2 (times 65,536) per pixel: each sub-span's increment aims from where
// the row stands at its exact value a full sub-span on. `divided` receives 1/q at each division,
// in order.
std::vector<SubSpan> subSpans(int32_t count, uint32_t shift,
                              std::vector<float>* divided = nullptr) {
  const float subSpan = float(1 << shift);
  const PerspectivePoint start{1.0f, 0.0f, 0.0f};
  const PerspectivePoint step{-0.01f * subSpan, 2.0f * 65536.0f * subSpan, 0.0f};
  InterpolantValues<ToySet> values{0, 0};
  InterpolantValues<ToySet> increments{0, 7};
  std::vector<SubSpan> seen;
  paintSubSpans<ToySet>(
      count, shift, start, step, values, increments,
      [&](const PerspectivePoint& p, InterpolantValues<ToySet>& v) {
        if (divided != nullptr) divided->push_back(p.q);
        v[kRow] = truncToInt32(p.u / p.q);
      },
      [&](int32_t pixels, const InterpolantValues<ToySet>& stepped) {
        seen.push_back({pixels, stepped[kRow], stepped[kLevel]});
        for (int32_t i = 0; i < pixels; ++i) {
          for (size_t a = 0; a < kToyCount; ++a) values[a] = wrapAdd(values[a], stepped[a]);
        }
      });
  return seen;
}

TEST(PerspectiveSubSpans, TheLastShorterSubSpanKeepsFullLengthIncrements) {
  const std::vector<SubSpan> seen = subSpans(10, 3);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].pixels, 8);
  EXPECT_EQ(seen[1].pixels, 2);
  // Exact rows at the sub-span ends: 16 / 0.92 and 32 / 0.84 pixels' worth, times 65,536.
  const int32_t end1 = truncToInt32((2.0f * 65536.0f * 8.0f) / (1.0f - 0.08f));
  const int32_t end2 = truncToInt32((2.0f * 65536.0f * 8.0f + 2.0f * 65536.0f * 8.0f) /
                                    (1.0f - 0.08f - 0.08f));
  EXPECT_EQ(seen[0].rowIncrement, end1 >> 3);
  EXPECT_EQ(seen[1].rowIncrement, (end2 - 8 * (end1 >> 3)) >> 3);
  // The affine level passes through untouched.
  EXPECT_EQ(seen[0].levelIncrement, 7);
  EXPECT_EQ(seen[1].levelIncrement, 7);
}

// Each span divides at its start and once at every sub-span's far end, the last one's a full
// sub-span on, in order along the span.
TEST(PerspectiveSubSpans, SpansCutIntoWholeSubSpansDividedAtEachEnd) {
  const struct {
    int32_t count;
    uint32_t shift;
    std::vector<int32_t> pixels;
  } cases[] = {{16, 3, {8, 8}}, {1, 3, {1}}, {3, 0, {1, 1, 1}}, {17, 4, {16, 1}}, {0, 3, {}}};
  for (const auto& c : cases) {
    std::vector<int32_t> pixels;
    std::vector<float> divided;
    for (const SubSpan& s : subSpans(c.count, c.shift, &divided)) pixels.push_back(s.pixels);
    EXPECT_EQ(pixels, c.pixels) << c.count << " pixels, n = " << c.shift;
    std::vector<float> ends{1.0f};
    const float step = -0.01f * float(1 << c.shift);
    for (size_t i = 0; i < c.pixels.size(); ++i) ends.push_back(ends.back() + step);
    EXPECT_EQ(divided, ends) << c.count << " pixels, n = " << c.shift;
  }
}

}  // namespace

// Placing a scaled map in a view: the clipping both colour models' blits share.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <utility>

#include "raster/core/scaled_blit.h"
#include "xelk/map.h"

namespace {

constexpr uint32_t kViewWidth = 100;
constexpr uint32_t kViewHeight = 50;

// An empty columns stands for the whole rectangle, even where it is the rows that miss the view;
// rows is then not compared.
struct PlaceCase {
  const char* label;
  int32_t x, y, width, height;
  std::optional<ScaledAxis> columns;  // nothing: the rectangle draws nothing
  ScaledAxis rows;
};

// first and count are in view pixels; source is the 16.16 texel position sampled at the first
// visible pixel.
bool sameAxis(const ScaledAxis& a, const ScaledAxis& b) {
  return a.first == b.first && a.count == b.count && a.source == b.source;
}

// Clipping drops whole pixels and moves source on by one step for each. At x = -10 and width 32,
// 22 columns remain and source is 10 steps of two texels, which is texel 20. At y = -5, 32 texels
// over 16 rows leave 11 rows starting at texel 10. In the far right case x + width does not fit in
// int32_t, so a wrapped sum could wrongly look visible or empty.
TEST(ScaledBlitPlacement, ClipsEachAxisToTheViewAndStartsTheSourceWholeStepsIn) {
  Map map{};
  map.Width = 64;
  map.Height = 32;
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // 64 texels over 32 pixels: two texels (0x20000) a pixel; over 200 pixels 20,971 / 65,536.
  const PlaceCase cases[] = {
      {"inside", 10, 5, 32, 16, {{10, 32, 0}}, {5, 16, 0}},
      {"ten columns left of the view", -10, 5, 32, 16, {{0, 22, 10 * 0x20000u}}, {5, 16, 0}},
      {"rows above the view", 10, -5, 32, 16, {{10, 32, 0}}, {0, 11, 5 * 0x20000u}},
      {"past the right border", 90, 5, 32, 16, {{90, 10, 0}}, {5, 16, 0}},
      {"past the bottom", 10, 40, 32, 16, {{10, 32, 0}}, {40, 10, 0}},
      {"over both sides", -10, 5, 200, 16, {{0, 100, 10 * 20971u}}, {5, 16, 0}},
      {"ending on the left border", -32, 5, 32, 16, std::nullopt, {}},
      {"starting on the right border", 100, 5, 32, 16, std::nullopt, {}},
      {"below the view", 10, 50, 32, 16, std::nullopt, {}},
      {"far left, not reaching in", kMin + 1, 5, kMax, 16, std::nullopt, {}},
      {"far right, past 32 bits", kMax - 10, 5, 1000, 16, std::nullopt, {}},
  };
  for (const PlaceCase& c : cases) {
    const std::optional<ScaledRect> rect =
        placeScaledRect(kViewWidth, kViewHeight, c.x, c.y, &map, c.width, c.height);
    ASSERT_EQ(rect.has_value(), c.columns.has_value()) << c.label;
    // The assertion above makes rect and c.columns agree, so past this line both hold a value.
    if (!rect) continue;
    EXPECT_TRUE(sameAxis(rect->columns, *c.columns))
        << c.label << ": columns " << rect->columns.first << " " << rect->columns.count << " "
        << rect->columns.source;
    EXPECT_TRUE(sameAxis(rect->rows, c.rows)) << c.label << ": rows " << rect->rows.first << " "
                                               << rect->rows.count << " " << rect->rows.source;
  }
}

// The null map fixes the order of work: the size has to be checked before Width or Height is read
// to derive a step.
TEST(ScaledBlitPlacement, AnEmptyRectangleDrawsNothingWithoutReadingTheMap) {
  for (const auto& [width, height] : {std::pair{0, 10}, {10, 0}, {-5, 10}, {10, -1}}) {
    EXPECT_FALSE(placeScaledRect(kViewWidth, kViewHeight, 0, 0, nullptr, width, height));
  }
}

// Every texel the walk samples lies inside the map, wherever the rectangle is and however it
// is scaled.
TEST(ScaledBlitPlacement, SamplesOnlyTexelsOfTheMap) {
  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i) {
    Map map{};
    map.Width = 1 + random() % 300;
    map.Height = 1 + random() % 300;
    const int32_t width = 1 + int32_t(random() % 400), height = 1 + int32_t(random() % 400);
    const int32_t x = int32_t(random() % 700) - 350, y = int32_t(random() % 700) - 350;
    const std::optional<ScaledRect> r =
        placeScaledRect(kViewWidth, kViewHeight, x, y, &map, width, height);
    if (!r) continue;
    ASSERT_LE(r->columns.first + r->columns.count, int32_t{kViewWidth});
    ASSERT_LE(r->rows.first + r->rows.count, int32_t{kViewHeight});
    // The step is unsigned, so the last pixel samples furthest and checking it covers the whole
    // axis. For example, 64 texels over 200 pixels step by 20,971, and 199 steps reach 4,173,229,
    // which is texel 63 after the shift. The 64-bit sum keeps an overshoot from wrapping back into
    // range.
    const uint64_t lastColumn = r->columns.source + uint64_t{r->stepX} * (r->columns.count - 1);
    const uint64_t lastRow = r->rows.source + uint64_t{r->stepY} * (r->rows.count - 1);
    ASSERT_LT(lastColumn >> 16, map.Width) << i;
    ASSERT_LT(lastRow >> 16, map.Height) << i;
  }
}

}  // namespace

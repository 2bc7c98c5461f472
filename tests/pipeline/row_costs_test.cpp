// The bands of a pass cut by what their rows cost: equal rows until the costs of the whole view
// are learnt, then bands each a little cheaper than the one before, whatever the costs; and
// fewer bands where the cuts between them have many faces drawn twice.
#include "pipeline/row_costs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Teaches `costs` the per-row costs `rowCost` of a view, as a pass cut into one band per row
// would measure them.
void teach(RowCosts& costs, const std::vector<double>& rowCost) {
  const auto height = static_cast<int32_t>(rowCost.size());
  std::vector<int32_t> starts(rowCost.size() + 1);
  for (int32_t r = 0; r <= height; ++r) starts[r] = r;
  costs.learn(height, starts, rowCost, 0, 0, 0);
}

// What band b of `bands` costs against the first of a learnt cut.
double shareOf(uint32_t b, uint32_t bands) { return bands > 1 ? 1 - 0.6 * b / (bands - 1) : 1; }

std::vector<int32_t> cutOf(const RowCosts& costs, int32_t height, int32_t first, int32_t end,
                           uint32_t bands) {
  std::vector<int32_t> starts;
  costs.cut(height, first, end, bands, starts);
  return starts;
}

TEST(RowCosts, CutEqualRowsUntilTheWholeViewOfThatHeightIsLearnt) {
  RowCosts learnt;
  std::vector<double> costs(120, 1.0);
  std::fill(costs.begin() + 100, costs.end(), 50.0);
  teach(learnt, costs);
  struct Case {
    const char* what;
    const RowCosts& costs;
    int32_t height, first, end;
    uint32_t bands;
    std::vector<int32_t> starts;
  };
  const RowCosts nothing;
  const Case cases[] = {
      {"nothing learnt", nothing, 120, 0, 120, 4, {0, 30, 60, 90, 120}},
      {"rows that no band count divides", nothing, 119, 0, 119, 4, {0, 29, 59, 89, 119}},
      {"a part of the view", learnt, 120, 10, 50, 4, {10, 20, 30, 40, 50}},
      {"a view of another height", learnt, 240, 0, 240, 2, {0, 120, 240}},
      {"more bands than rows", nothing, 3, 0, 3, 4, {0, 0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutOf(c.costs, c.height, c.first, c.end, c.bands), c.starts) << c.what;
  }
}

TEST(RowCosts, CutBandsEachALittleCheaperThanTheOneBeforeOnceLearnt) {
  // All of the cost in rows 100 .. 199 of 400: the four bands share those rows, 10 / 28, 8 / 28,
  // 6 / 28 and 4 / 28 of them.
  RowCosts costs;
  std::vector<double> rows(400, 0.0);
  std::fill(rows.begin() + 100, rows.begin() + 200, 1.0);
  teach(costs, rows);
  const std::vector<int32_t> starts = cutOf(costs, 400, 0, 400, 4);
  ASSERT_EQ(starts.size(), 5u);
  EXPECT_EQ(starts.front(), 0);
  EXPECT_EQ(starts.back(), 400);
  EXPECT_NEAR(starts[1], 136, 2);
  EXPECT_NEAR(starts[2], 165, 2);
  EXPECT_NEAR(starts[3], 186, 2);
}

TEST(RowCosts, AnyCostsGiveOrderedBandsOverEveryRowEachNearItsShare) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const auto height = static_cast<int32_t>(1 + random() % 300);
    const uint32_t bands = 1 + random() % 40;
    std::vector<double> rows(static_cast<size_t>(height));
    for (double& cost : rows) cost = random() % 4 == 0 ? 0.0 : static_cast<double>(random() % 1000);
    RowCosts costs;
    teach(costs, rows);
    // What the cut sees: the costs as learnt, with the least a row costs.
    double total = 0, largest = 0;
    for (double cost : rows) total += cost;
    for (double& cost : rows) cost = std::max(cost, 0.02 * total / height);
    total = 0;
    for (double cost : rows) total += cost, largest = std::max(largest, cost);
    const std::vector<int32_t> starts = cutOf(costs, height, 0, height, bands);
    // Each band's share: from the first band's down to 0.4 of it for the last, in equal steps.
    double shares = 0;
    for (uint32_t b = 0; b < bands; ++b) shares += shareOf(b, bands);
    ASSERT_EQ(starts.size(), bands + 1u);
    ASSERT_EQ(starts.front(), 0);
    ASSERT_EQ(starts.back(), height);
    for (uint32_t b = 0; b < bands; ++b) {
      ASSERT_LE(starts[b], starts[b + 1]) << "round " << round;
      double band = 0;
      for (int32_t r = starts[b]; r < starts[b + 1]; ++r) band += rows[r];
      EXPECT_NEAR(band, total * shareOf(b, bands) / shares, 2 * largest)
          << "round " << round << " band " << b;
    }
  }
}

TEST(RowCosts, FewerBandsWhereTheFacesTheCutsDrawTwiceAddMuchWork) {
  // One pass of 32 bands of 1 s each (31 cuts) over 1,000 faces teaches what each cut adds: the
  // faces drawn twice times the set-up of a face, against the bands' work without them. The
  // cuts may add 8 % in all.
  struct Case {
    const char* what;
    uint64_t draws;  // by the 32 bands, of 1,000 faces
    double setUp;    // seconds for the 1,000 faces
    uint32_t threads, bands;
  };
  const Case cases[] = {
      {"no face drawn twice", 1000, 5, 8, 32},
      {"every face drawn twice, set up in little of the work", 2000, 0.5, 8, 32},
      {"every face drawn twice, the set-up a fifth of the work: the fewest", 2000, 5, 8, 16},
      {"every face drawn twice, the set-up an eighth of the work", 2000, 4, 8, 18},
      {"the same on fifteen threads: the fewest", 2000, 4, 15, 30},
      {"a set-up longer than the bands took", 2000, 40, 8, 16},
  };
  for (const Case& c : cases) {
    RowCosts costs;
    EXPECT_EQ(costs.bandsFor(c.threads), c.threads * 4) << "nothing learnt";
    std::vector<int32_t> starts;
    costs.cut(320, 0, 320, 32, starts);
    costs.learn(320, starts, std::vector<double>(32, 1.0), 1000, c.draws, c.setUp);
    EXPECT_EQ(costs.bandsFor(c.threads), c.bands) << c.what;
  }
}

}  // namespace

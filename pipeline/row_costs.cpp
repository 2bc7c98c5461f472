#include "pipeline/row_costs.h"

#include <algorithm>
#include <cstddef>

namespace {

// How much of what a row cost before stays in what is learnt: the times of one frame are
// noisy (a thread the system preempts), and scenes change little from frame to frame.
constexpr double kKept = 0.5;

// The least a row is taken to cost, as a share of the mean: a band of rows that cost nothing
// in one frame does not grow without bound for the next.
constexpr double kLeastShare = 0.02;

// Bands a thread: the most, the fewest, and the share the cuts may add to the bands' work
// before there are fewer.
constexpr uint32_t kMostBandsPerThread = 4;
constexpr uint32_t kFewestBandsPerThread = 2;
constexpr double kMostAddedWork = 0.08;

// What the last band of a learnt cut costs against the first, the bands between in proportion.
constexpr double kLastBandShare = 0.4;

}  // namespace

uint32_t RowCosts::bandsFor(uint32_t threads) const {
  const uint32_t most = threads * kMostBandsPerThread;
  if (!(addedByCut_ > 0)) return most;
  const double cuts = kMostAddedWork / addedByCut_;
  const uint32_t fewest = threads * kFewestBandsPerThread;
  return cuts + 1 >= most ? most : std::max(fewest, static_cast<uint32_t>(cuts) + 1);
}

void RowCosts::cut(int32_t height, int32_t first, int32_t end, uint32_t bands,
                   std::vector<int32_t>& starts) const {
  starts.resize(size_t{bands} + 1);
  const int64_t rows = int64_t{end} - first;
  const bool learnt = first == 0 && end == height && perRow_.size() == static_cast<size_t>(height);
  if (!learnt) {
    for (uint32_t b = 0; b <= bands; ++b)
      starts[b] = static_cast<int32_t>(first + rows * b / bands);
    return;
  }
  double total = 0;
  for (const double cost : perRow_) total += cost;
  if (!(total > 0)) return RowCosts{}.cut(height, first, end, bands, starts);
  // Band b's share falls from the first band's in equal steps down to kLastBandShare of it for
  // the last: the share of the bands before b is the sum of their steps.
  const double step = bands > 1 ? (1 - kLastBandShare) / (bands - 1) : 0;
  const double shares = bands - step * bands * (bands - 1) / 2;
  starts[0] = first;
  int32_t row = first;
  double before = 0;  // the cost of the rows above `row`
  for (uint32_t b = 1; b < bands; ++b) {
    const double target = total * (b - step * b * (b - 1) / 2) / shares;
    // The cut nearest the target: after the row that crosses it when more than half of that
    // row lies below the target.
    while (row < end && before + perRow_[row] <= target) before += perRow_[row++];
    if (row < end && target - before > before + perRow_[row] - target) before += perRow_[row++];
    starts[b] = row;
  }
  starts[bands] = end;
}

void RowCosts::learn(int32_t height, const std::vector<int32_t>& starts,
                     const std::vector<double>& times, uint64_t faces, uint64_t draws,
                     double setUp) {
  const auto rows = static_cast<size_t>(std::max(height, 1));
  std::vector<double>& measured = measured_;
  measured.assign(rows, 0.0);
  double total = 0;
  for (size_t b = 0; b + 1 < starts.size() && b < times.size(); ++b) {
    const int32_t from = std::clamp(starts[b], 0, height),
                  to = std::clamp(starts[b + 1], 0, height);
    if (to <= from) continue;
    std::fill(measured.begin() + from, measured.begin() + to, times[b] / (to - from));
    total += times[b];
  }
  const double least = kLeastShare * total / static_cast<double>(rows);
  const bool fresh = perRow_.size() != rows;
  for (size_t r = 0; r < rows; ++r) {
    const double cost = std::max(measured[r], least);
    measured[r] = fresh ? cost : kKept * perRow_[r] + (1 - kKept) * cost;
  }
  perRow_.swap(measured);
  // The cuts inside the view (bands of no rows make none), and the work their faces drawn twice
  // added: a set-up each, against the work the bands would have done without them.
  uint32_t cuts = 0;
  for (size_t b = 1; b + 1 < starts.size(); ++b) {
    cuts += starts[b] > 0 && starts[b] < height && starts[b] != starts[b - 1];
  }
  if (faces == 0 || cuts == 0 || draws < faces) return;
  const double added = static_cast<double>(draws - faces) * setUp / static_cast<double>(faces);
  const double perCut = total > added ? added / cuts / (total - added) : 1.0;
  addedByCut_ = addedByCut_ > 0 ? kKept * addedByCut_ + (1 - kKept) * perCut : perCut;
}

// Frame times for the frame benchmark: a few warm-up frames are discarded, then frames are timed
// one by one until enough have run or the time budget is spent; the median is kept. Sides that
// are compared draw in turn, frame by frame, so a change in the machine's load weighs on all of
// them alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace framebench {

struct TimingPlan {
  int warmUp = 3;
  int fewest = 5;
  int most = 31;
  double budgetSeconds = 2.0;
};

inline double medianOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const size_t middle = times.size() / 2;
  return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2.0;
}

// Milliseconds of one call of `frame`.
template <typename Frame>
double timedMs(Frame&& frame) {
  const auto before = std::chrono::steady_clock::now();
  frame();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
      .count();
}

// Rounds of one frame of every side, in order; a side draws its frame and returns its
// milliseconds. Each side's median.
inline std::vector<double> interleavedMedianMs(const std::vector<std::function<double()>>& sides,
                                               const TimingPlan& plan = {}) {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < plan.warmUp; ++i) {
    for (const auto& side : sides) side();
  }
  std::vector<std::vector<double>> times(sides.size());
  const Clock::time_point start = Clock::now();
  for (int round = 0;
       round < plan.most &&
       (round < plan.fewest ||
        std::chrono::duration<double>(Clock::now() - start).count() < plan.budgetSeconds);
       ++round) {
    for (size_t s = 0; s < sides.size(); ++s) times[s].push_back(sides[s]());
  }
  std::vector<double> medians;
  for (const auto& t : times) medians.push_back(medianOf(t));
  return medians;
}

// Median milliseconds per call of `frame`.
template <typename Frame>
double medianFrameMs(Frame&& frame, const TimingPlan& plan = {}) {
  return interleavedMedianMs({[&] { return timedMs(frame); }}, plan)[0];
}

}  // namespace framebench

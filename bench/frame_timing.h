// Frame times for the frame benchmark: a few warm-up frames are discarded, then frames are timed
// one by one until enough have run or the time budget is spent; the median is kept.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace framebench {

struct TimingPlan {
  int warmUp = 3;
  int fewest = 5;
  int most = 31;
  double budgetSeconds = 2.0;
};

// Median milliseconds per call of `frame`.
template <typename Frame>
double medianFrameMs(Frame&& frame, const TimingPlan& plan = {}) {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < plan.warmUp; ++i) frame();
  std::vector<double> times;
  const Clock::time_point start = Clock::now();
  while (int(times.size()) < plan.most &&
         (int(times.size()) < plan.fewest ||
          std::chrono::duration<double>(Clock::now() - start).count() < plan.budgetSeconds)) {
    const Clock::time_point before = Clock::now();
    frame();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
  }
  std::sort(times.begin(), times.end());
  const size_t middle = times.size() / 2;
  return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2.0;
}

}  // namespace framebench

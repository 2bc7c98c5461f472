// The band workers: every band of a run is drawn exactly once and has returned when the run
// does, however many threads there are, whether the workers poll or sleep when the run comes,
// after an early wake, and across runs of other band counts one after the other.
#include "pipeline/band_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs `bands` bands and checks that each was drawn once, and that every call had returned
// (its count is read after the run, with no synchronisation of its own).
void expectEachBandOnce(BandWorkers& workers, uint32_t bands, const char* what) {
  std::unique_ptr<std::atomic<uint32_t>[]> calls(new std::atomic<uint32_t>[bands + 1] {});
  std::vector<uint32_t> finished(bands, 0);
  auto job = [&](uint32_t band) {
    calls[band].fetch_add(1, std::memory_order_relaxed);
    // A little work, so that bands overlap between threads.
    volatile uint32_t spin = 0;
    for (uint32_t i = 0; i < (band % 7) * 50; ++i) spin = spin + i;
    finished[band] = 1;
  };
  workers.run(bands, job);
  uint32_t wrong = 0, unfinished = 0;
  for (uint32_t b = 0; b < bands; ++b) {
    wrong += calls[b].load(std::memory_order_relaxed) != 1;
    unfinished += finished[b] != 1;
  }
  EXPECT_EQ(wrong, 0u) << what << ", " << bands << " bands on " << workers.threads();
  EXPECT_EQ(unfinished, 0u) << what << ", " << bands << " bands on " << workers.threads();
}

TEST(BandWorkers, DrawEveryBandOnceOnEveryThreadCount) {
  struct Case {
    const char* what;
    uint32_t bands;
    bool sleepBefore;  // longer than the workers poll, so that the run has to wake them
    bool wakeBefore;
  };
  const Case cases[] = {
      {"no band", 0, false, false},
      {"one band", 1, false, false},
      {"fewer bands than threads", 3, false, false},
      {"many bands", 1000, false, false},
      {"more bands than the workers take at once", 70000, false, false},
      {"workers asleep", 64, true, false},
      {"workers woken early", 64, true, true},
      {"a wake while they poll", 5, false, true},
  };
  for (const uint32_t threads : {1u, 2u, 3u, 8u, 15u}) {
    BandWorkers workers;
    ASSERT_EQ(workers.resize(threads), threads);
    for (int round = 0; round < 3; ++round) {
      for (const Case& c : cases) {
        if (c.sleepBefore) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (c.wakeBefore) workers.wake();
        expectEachBandOnce(workers, c.bands, c.what);
      }
    }
  }
}

TEST(BandWorkers, RunsFollowingEachOtherAtOnceNeverMixTheirBands) {
  // Short runs of changing counts back to back: a worker still looking at a run that ended must
  // not draw a band of it again, nor a band of the next with the last one's job. Every job
  // stays alive to the end, so a call to a stale one shows as a count of 2.
  constexpr uint32_t kRuns = 2000;
  struct Job {
    std::atomic<uint32_t>* calls;
    void operator()(uint32_t band) const { calls[band].fetch_add(1, std::memory_order_relaxed); }
  };
  auto bandsOf = [](uint32_t run) { return 1 + run % 11; };
  uint32_t total = 0;
  for (uint32_t run = 0; run < kRuns; ++run) total += bandsOf(run);
  std::unique_ptr<std::atomic<uint32_t>[]> calls(new std::atomic<uint32_t>[total] {});
  std::vector<Job> jobs;
  jobs.reserve(kRuns);
  BandWorkers workers;
  ASSERT_EQ(workers.resize(8), 8u);
  uint32_t first = 0;
  for (uint32_t run = 0; run < kRuns; ++run) {
    Job& job = jobs.emplace_back(Job{calls.get() + first});
    workers.run(bandsOf(run), job);
    for (uint32_t b = 0; b < bandsOf(run); ++b) {
      ASSERT_EQ(calls[first + b].load(), 1u) << "run " << run << ", band " << b;
    }
    first += bandsOf(run);
  }
  workers.resize(1);
  uint32_t wrong = 0;
  for (uint32_t i = 0; i < total; ++i) wrong += calls[i].load() != 1;
  EXPECT_EQ(wrong, 0u);
}

TEST(BandWorkers, ResizedBetweenRunsKeepDrawingEveryBand) {
  BandWorkers workers;
  for (const uint32_t threads : {4u, 1u, 15u, 2u, 0u, 8u}) {
    const uint32_t expected = threads == 0 ? 1 : threads;
    ASSERT_EQ(workers.resize(threads), expected);
    expectEachBandOnce(workers, 100, "after a resize");
  }
}

}  // namespace

// Worker threads that draw the bands of a frame together with the thread that renders it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class BandWorkers {
 public:
  BandWorkers() = default;
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  // Keeps threads - 1 workers beside the calling thread (none for 0 or 1). Returns the threads
  // in effect, fewer than asked when the system refuses more. Not to be called during a run.
  uint32_t resize(uint32_t threads);

  // The workers and the calling thread.
  uint32_t threads() const { return static_cast<uint32_t>(workers_.size()) + 1; }

  // Has sleeping workers poll for a while from now on: a run that follows soon finds them
  // awake instead of waiting for them to be woken.
  void wake();

  // Calls job(band) once for each band below `bands`, on the workers and the calling thread,
  // and returns when every call has returned. Not to be called from a job.
  template <class Job>
  void run(uint32_t bands, Job& job) {
    if (bands <= kMostBands) return runJobs(bands, &callJob<Job>, &job);
    for (uint32_t first = 0; first < bands; first += kMostBands) {
      auto some = [&](uint32_t band) { job(first + band); };
      runJobs(std::min(bands - first, kMostBands), &callJob<decltype(some)>, &some);
    }
  }

 private:
  using JobFunction = void (*)(void* job, uint32_t band);

  template <class Job>
  static void callJob(void* job, uint32_t band) {
    (*static_cast<Job*>(job))(band);
  }

  // The most bands one run of the workers takes; more are run as several.
  static constexpr uint32_t kMostBands = 0xFFFF;

  void runJobs(uint32_t bands, JobFunction function, void* job);
  // Draws bands of the current run until none is left.
  void takeBands();
  // Whether the current run has a band nobody has taken.
  bool bandsLeft() const;
  void serve();
  void stop();

  std::vector<std::thread> workers_;
  // The current run's job, set before the run is published in claims_.
  JobFunction function_ = nullptr;
  void* job_ = nullptr;
  // The run (from bit 32), its bands (bits 16 to 31) and the next band to take (bits 0 to 15):
  // a thread takes a band by raising the word while the same run has bands left.
  alignas(64) std::atomic<uint64_t> claims_ = 0;
  // The bands of the current run that have returned.
  alignas(64) std::atomic<uint32_t> done_ = 0;
  // Changed to wake the sleeping workers for a run or to stop, and the workers asleep on it.
  alignas(64) std::atomic<uint32_t> alarm_ = 0;
  std::atomic<uint32_t> sleepers_ = 0;
  std::atomic<bool> stopping_ = false;
};

#include "pipeline/band_workers.h"

#include <chrono>
#include <system_error>

namespace {

// How long a thread that waits for the next run or for the workers to finish polls before it
// sleeps: the passes of a frame, and the frames of a host that transforms, clears and renders
// one after the other, follow each other within this, also across the steps of a frame that
// run on the rendering thread alone; a worker woken from sleep takes tens of microseconds to
// start, which a pass after such a step would wait for.
constexpr std::chrono::microseconds kSpinTime{1000};

// Polls `done` until it holds or the spin time has passed; returns whether it holds.
template <class Done>
bool spinUntil(Done&& done) {
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  while (!done()) {
    // Yielding leaves the processor to a thread with work when there are more threads than
    // processors.
    std::this_thread::yield();
    if (std::chrono::steady_clock::now() > until) return done();
  }
  return true;
}

// The fields of the claims word.
constexpr uint32_t kRunShift = 32;
constexpr uint32_t kBandsShift = 16;
constexpr uint32_t kFieldMask = 0xFFFF;

uint32_t bandsOf(uint64_t claims) { return claims >> kBandsShift & kFieldMask; }
uint32_t nextOf(uint64_t claims) { return claims & kFieldMask; }

}  // namespace

BandWorkers::~BandWorkers() { stop(); }

uint32_t BandWorkers::resize(uint32_t threads) {
  if (threads == this->threads()) return threads;
  stop();
  stopping_.store(false, std::memory_order_relaxed);
  for (uint32_t i = 1; i < threads; ++i) {
    try {
      workers_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  return this->threads();
}

void BandWorkers::stop() {
  stopping_.store(true, std::memory_order_release);
  wake();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void BandWorkers::wake() {
  alarm_.fetch_add(1, std::memory_order_seq_cst);
  // One call wakes every sleeping worker, and none is made while all of them poll.
  if (sleepers_.load(std::memory_order_seq_cst) != 0) alarm_.notify_all();
}

void BandWorkers::runJobs(uint32_t bands, JobFunction function, void* job) {
  if (bands == 0) return;
  function_ = function;
  job_ = job;
  done_.store(0, std::memory_order_relaxed);
  const uint64_t run = (claims_.load(std::memory_order_relaxed) >> kRunShift) + 1;
  claims_.store(run << kRunShift | uint64_t{bands} << kBandsShift, std::memory_order_release);
  if (!workers_.empty()) wake();
  takeBands();
  const auto finished = [&] { return done_.load(std::memory_order_acquire) == bands; };
  if (spinUntil(finished)) return;
  for (uint32_t done = done_.load(std::memory_order_acquire); done != bands;
       done = done_.load(std::memory_order_acquire)) {
    done_.wait(done, std::memory_order_acquire);
  }
}

bool BandWorkers::bandsLeft() const {
  const uint64_t claims = claims_.load(std::memory_order_relaxed);
  return nextOf(claims) < bandsOf(claims);
}

void BandWorkers::takeBands() {
  uint64_t claims = claims_.load(std::memory_order_acquire);
  for (;;) {
    const uint32_t bands = bandsOf(claims);
    if (nextOf(claims) >= bands) return;
    // A band taken belongs to a run that cannot end before it returns, so the run's job stays
    // as it was published with the word the band was taken from.
    if (!claims_.compare_exchange_weak(claims, claims + 1, std::memory_order_acquire)) continue;
    function_(job_, nextOf(claims));
    if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) done_.notify_all();
    claims = claims_.load(std::memory_order_acquire);
  }
}

void BandWorkers::serve() {
  for (;;) {
    // Read before looking for bands: a run published after the look changes it, and the wait
    // below then returns at once.
    const uint32_t alarm = alarm_.load(std::memory_order_seq_cst);
    if (stopping_.load(std::memory_order_acquire)) return;
    takeBands();
    const bool woken =
        spinUntil([&] { return bandsLeft() || stopping_.load(std::memory_order_relaxed); });
    if (woken) continue;
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    alarm_.wait(alarm, std::memory_order_seq_cst);
    sleepers_.fetch_sub(1, std::memory_order_seq_cst);
  }
}

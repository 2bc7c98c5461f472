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

// Polls `done` until it holds or the spin time has passed.
template <class Done>
void spinUntil(Done&& done) {
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  while (!done()) {
    // Yielding leaves the processor to a thread with work when there are more threads than
    // processors.
    std::this_thread::yield();
    if (std::chrono::steady_clock::now() > until) return;
  }
}

}  // namespace

BandWorkers::~BandWorkers() { stop(); }

uint32_t BandWorkers::resize(uint32_t threads) {
  if (threads == this->threads()) return threads;
  stop();
  const std::lock_guard lock(mutex_);
  stopping_ = false;
  for (uint32_t i = 1; i < threads; ++i) {
    try {
      workers_.emplace_back([this, seen = run_.load()] { serve(seen); });
    } catch (const std::system_error&) {
      break;
    }
  }
  return this->threads();
}

void BandWorkers::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void BandWorkers::runJobs(uint32_t bands, JobFunction function, void* job) {
  {
    const std::lock_guard lock(mutex_);
    function_ = function;
    job_ = job;
    bands_ = bands;
    nextBand_ = 0;
    busy_ = static_cast<uint32_t>(workers_.size());
    ++run_;
  }
  wake_.notify_all();
  takeBands();
  spinUntil([this] { return busy_.load(std::memory_order_relaxed) == 0; });
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
}

// Draws bands until none is left.
void BandWorkers::takeBands() {
  for (;;) {
    uint32_t band = 0;
    {
      const std::lock_guard lock(mutex_);
      if (nextBand_ >= bands_) return;
      band = nextBand_++;
    }
    function_(job_, band);
  }
}

// `seen` is the last run started before the worker: it takes part in every later one.
void BandWorkers::serve(uint64_t seen) {
  for (;;) {
    spinUntil([&] { return run_.load(std::memory_order_relaxed) != seen; });
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || run_ != seen; });
      if (stopping_) return;
      seen = run_;
    }
    takeBands();
    {
      const std::lock_guard lock(mutex_);
      --busy_;
    }
    done_.notify_one();
  }
}

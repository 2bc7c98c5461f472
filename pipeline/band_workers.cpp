#include "pipeline/band_workers.h"

#include <system_error>

BandWorkers::~BandWorkers() { stop(); }

uint32_t BandWorkers::resize(uint32_t threads) {
  if (threads == this->threads()) return threads;
  stop();
  const std::lock_guard lock(mutex_);
  stopping_ = false;
  for (uint32_t i = 1; i < threads; ++i) {
    try {
      workers_.emplace_back([this, seen = run_] { serve(seen); });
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

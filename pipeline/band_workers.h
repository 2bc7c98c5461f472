// Worker threads that draw the bands of a frame together with the thread that renders it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class BandWorkers {
 public:
  BandWorkers() = default;
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  // Keeps threads - 1 workers beside the calling thread (none for 0 or 1). Returns the threads
  // in effect, fewer than asked when the system refuses more.
  uint32_t resize(uint32_t threads);

  // The workers and the calling thread.
  uint32_t threads() const { return static_cast<uint32_t>(workers_.size()) + 1; }

  // Calls job(band) once for each band below `bands`, on the workers and the calling thread,
  // and returns when every call has returned. Not to be called from a job.
  template <class Job>
  void run(uint32_t bands, Job& job) {
    runJobs(
        bands, [](void* j, uint32_t band) { (*static_cast<Job*>(j))(band); }, &job);
  }

 private:
  using JobFunction = void (*)(void* job, uint32_t band);

  void runJobs(uint32_t bands, JobFunction function, void* job);
  void takeBands();
  void serve(uint64_t seen);
  void stop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
  JobFunction function_ = nullptr;
  void* job_ = nullptr;
  uint32_t bands_ = 0;
  uint32_t nextBand_ = 0;           // the next band a thread takes, under the mutex
  // Both changed under the mutex and polled without it.
  std::atomic<uint32_t> busy_ = 0;  // workers that have not finished the current run
  std::atomic<uint64_t> run_ = 0;   // counts the runs, so a worker sees each new one
  bool stopping_ = false;
};

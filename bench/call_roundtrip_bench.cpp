// Round trip of a call through the module's server task, against the floor set by a plain
// mutex + condition variable ping-pong between two threads.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/test_module.h"
#include "xelk/module_host.h"

namespace {

// The same Call object is sent on each pass, so the loop must wait for its answer before the next
// send. Starting the module and building the call stay outside the timed loop.
void roundTrip(benchmark::State& state, uintptr_t command) {
  xelk::ModuleHost module(xelk::modulePath("libxelktestmodule.so"));
  xelk::Call call(xelk::test::testFunction("add"), {1, 2});
  for (auto _ : state) {
    module.channel().send(call, command);
    module.channel().wait(call);
    benchmark::DoNotOptimize(call.result());
  }
}

void BM_SynchronousCall(benchmark::State& state) { roundTrip(state, xelk::kSynchronousCall); }
void BM_AsynchronousCall(benchmark::State& state) { roundTrip(state, xelk::kAsynchronousCall); }

void BM_MutexConditionPingPong(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t sent = 0, answered = 0;
  bool stop = false;
  std::thread peer([&] {
    std::unique_lock held(mutex);
    for (;;) {
      // Waiting releases the mutex, which lets the timing thread take it and raise sent. The
      // predicate is tested before sleeping, so a change made before the peer gets here isn't
      // missed.
      changed.wait(held, [&] { return stop || sent != answered; });
      if (stop) return;
      answered = sent;
      changed.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock held(mutex);
    ++sent;
    changed.notify_all();
    changed.wait(held, [&] { return answered == sent; });
  }
  {
    // Setting stop under the mutex keeps the change from falling between the peer's test of the
    // predicate and its sleep, where the notification would be lost and join would hang.
    std::lock_guard held(mutex);
    stop = true;
  }
  changed.notify_all();
  peer.join();
}

}  // namespace

// Real time is measured because the timing thread can sleep while the other one works, and its CPU
// time would leave that out.
BENCHMARK(BM_MutexConditionPingPong)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SynchronousCall)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AsynchronousCall)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

namespace {

// Prints the usual table, then each call's median round trip as a multiple of the ping-pong's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The bare function name is the key printRatios looks up, without the suffixes that the
      // printed name carries.
      if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatios() const {
    auto floor = medians_.find("BM_MutexConditionPingPong");
    // A filter that leaves out the ping-pong leaves nothing to divide by, so no ratios are
    // printed.
    if (floor == medians_.end()) return;
    for (const char* name : {"BM_SynchronousCall", "BM_AsynchronousCall"}) {
      auto found = medians_.find(name);
      if (found == medians_.end()) continue;
      std::printf("%-22s median %9.0f ns = %5.2f x mutex+condition ping-pong (%.0f ns)\n", name,
                  found->second, found->second / floor->second, floor->second);
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
}

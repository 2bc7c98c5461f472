// Round trip of a call through the module's server task, against the floor set by a plain
// mutex + condition variable ping-pong between two threads.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/call/test_module.h"
#include "xelk/module_host.h"

namespace {

void roundTrip(benchmark::State& state, uintptr_t command) {
  xelk::ModuleHost module(xelk::modulePath("libxelktestmodule.so"));
  xelk::Call call(xelk::test::kAdd, {1, 2});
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
    std::lock_guard held(mutex);
    stop = true;
  }
  changed.notify_all();
  peer.join();
}

}  // namespace

BENCHMARK(BM_MutexConditionPingPong)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SynchronousCall)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AsynchronousCall)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();

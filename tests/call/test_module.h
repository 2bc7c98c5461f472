// A small module with its own table, for driving the call server through blocking, ordering
// and host-routine cases.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace xelk::test {

// Holds a call inside the module until the test opens it; records the task it ran in.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false;
  bool open = false;
  bool returned = false;
  std::string taskName;

  void release() {
    std::lock_guard held(mutex);
    open = true;
    changed.notify_all();
  }
  // Returns once a call has come to the gate.
  void awaitCall() {
    std::unique_lock held(mutex);
    changed.wait(held, [this] { return reached; });
  }
  void pass(const char* name) {
    std::unique_lock held(mutex);
    taskName = name;
    reached = true;
    changed.notify_all();
    changed.wait(held, [this] { return open; });
  }
  bool hasReturned() {
    std::lock_guard held(mutex);
    return returned;
  }
};

enum TestFunction : uint32_t {
  kAdd,              // (int32 a, int32 b) -> a + b
  kPassGate,         // (Gate*, value) -> value, once the gate is open
  kSleepThenReturn,  // (microseconds, value) -> value
  kCallHost,         // (routine, argument) -> the routine's result, run on the host's thread
  kDouble,           // (float) -> twice the value, as a signed integer
  kNotBuilt,         // named in the table, not built
};

}  // namespace xelk::test

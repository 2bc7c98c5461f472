// A small module with its own table, for driving the call server through blocking, ordering
// and host-routine cases.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "xelk/function_names.h"
#include "xelk/ppc.h"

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

// The module's functions, declared for typed calls; they run only inside the module.
int32_t add(int32_t a, int32_t b);
uint32_t passGate(Gate* gate, uint32_t value);  // value, once the gate is open
uint32_t sleepThenReturn(uint32_t microseconds, uint32_t value);
uint32_t callHost(PPCHostRoutine routine, uint32_t argument);  // run on the host's thread
int32_t twice(float value);  // as a signed integer

// The table order; the last entry is named but not built.
inline constexpr std::array<std::string_view, 6> kTestFunctionNames = {
    "add", "passGate", "sleepThenReturn", "callHost", "twice", "notYetThere",
};

// The index of a function of the table; a name that is not in it does not compile.
consteval uint32_t testFunction(std::string_view name) {
  const uint32_t index = findFunction(kTestFunctionNames, name);
  if (index == kNoFunction) throw "not a function of the test module";
  return index;
}

}  // namespace xelk::test

// The typed view of a test-module function, for hosts that include xelk/typed_call.h.
#define XELK_TEST_FUNCTION(function)                                                   \
  ::xelk::FunctionAt<::xelk::findFunction(::xelk::test::kTestFunctionNames, #function)>:: \
      Typed<decltype(::xelk::test::function)>

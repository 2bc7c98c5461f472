/*
 * Supplies the functions behind the small test module and its entry table. Tests find a function
 * by its index in the name list, so table and list must keep the same order, which the assertion
 * checks at compile time.
 */
#include "tests/support/test_module.h"

#include <chrono>
#include <thread>

#include "call/module_table.h"

namespace xelk::test {

int32_t add(int32_t a, int32_t b) { return a + b; }

uint32_t passGate(Gate* gate, uint32_t value) {
  gate->pass(reinterpret_cast<const char*>(PPCGetTaskAttr(PPCTASKTAG_NAME)));
  // The gate's pass has released its own lock by now, so locking the non-recursive mutex again
  // cannot deadlock.
  std::lock_guard held(gate->mutex);
  gate->returned = true;
  return value;
}

uint32_t sleepThenReturn(uint32_t microseconds, uint32_t value) {
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  return value;
}

uint32_t callHost(PPCHostRoutine routine, uint32_t argument) {
  return static_cast<uint32_t>(PPCCallM68k(routine, argument));
}

int32_t twice(float value) { return static_cast<int32_t>(value * 2.0f); }

}  // namespace xelk::test

namespace {

using namespace xelk::test;

constexpr std::array kTestEntries = {
    XELK_BUILT(add),
    XELK_BUILT(passGate),
    XELK_BUILT(sleepThenReturn),
    XELK_BUILT(callHost),
    XELK_BUILT(twice),
    XELK_NOT_BUILT(notYetThere),
};

static_assert(xelk::call::namesMatch(kTestEntries, kTestFunctionNames), "test table out of order");

}  // namespace

XELK_DEFINE_MODULE(kTestEntries, 0)

// Typed calls: arguments and results converted through the called function's declared type,
// checked at compile time, and carried through real module tasks (the test module for the
// conversions and the asynchronous form, the engine for its own names; the video module's are
// called so in its own test).
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <thread>
#include <type_traits>
#include <utility>

#include "tests/support/test_module.h"
#include "xelk/color_model.h"
#include "xelk/divx.h"
#include "xelk/map.h"
#include "xelk/typed_call.h"

namespace xelk {
namespace {

// Both ends convert with the same two functions: integers are the low 32 bits of a word, signed
// values sign-extended into it, the float its IEEE-754 bits, pointers the whole word.
static_assert(toWord<int32_t>(-3) == static_cast<uintptr_t>(-3));
static_assert(toWord<uint32_t>(0xFFFFFFFFu) == 0xFFFFFFFFu);
static_assert(toWord<float>(-2.25f) == 0xC0100000u);
static_assert(fromWord<int32_t>(0xFFFFFFFF00000002u) == 2);
static_assert(fromWord<uint8_t>(0x1FFu) == 0xFF);
static_assert(fromWord<float>(0xFFFFFFFFC0100000u) == -2.25f);
static_assert(fromWord<int32_t>(toWord<int32_t>(-7)) == -7);

// Names find their fixed indices in the public lists; the declared type gives the result type.
static_assert(XELK_FUNCTION(XELK_LoadMapA)::index == 35);
static_assert(XELK_FUNCTION(XELK_GetPixelSize)::index == 70);
static_assert(XELK_FUNCTION(divx_decode)::index == 2);
static_assert(std::is_same_v<decltype(XELK_CALL(std::declval<ModuleHost&>(), XELK_LoadMapA, nullptr)), Map*>);
static_assert(std::is_same_v<decltype(XELK_CALL_ASYNC(std::declval<CallChannel&>(), divx_deinit)),
                             PendingCall<int32_t>>);

// Arguments must match the parameters in number and convert implicitly to their types.
using LoadMap = XELK_FUNCTION(XELK_LoadMapA);
static_assert(LoadMap::accepts<const TagItem (&)[2]>);
static_assert(LoadMap::accepts<TagItem*>);
static_assert(LoadMap::accepts<std::nullptr_t>);
static_assert(!LoadMap::accepts<>);
static_assert(!LoadMap::accepts<TagItem*, TagItem*>);
static_assert(!LoadMap::accepts<int>);
static_assert(!LoadMap::accepts<const Map*>);
using DivxInit = XELK_FUNCTION(divx_init);
static_assert(DivxInit::accepts<int, int, int32_t*>);
static_assert(!DivxInit::accepts<int, int, const uint32_t*>);
static_assert(!DivxInit::accepts<int, int>);

std::string testModule() { return modulePath("libxelktestmodule.so"); }

TEST(TypedCall, ConvertsArgumentsAndResultsThroughTheDeclaredTypes) {
  ModuleHost module(testModule());
  const int32_t sum = XELK_TEST_FUNCTION(add)::call(module.channel(), -5, 2);
  EXPECT_EQ(sum, -3);
  EXPECT_EQ(XELK_TEST_FUNCTION(twice)::call(module.channel(), -2.25f), -4);
  // An argument converts to the parameter's type before it becomes a word: a double to float.
  EXPECT_EQ(XELK_TEST_FUNCTION(twice)::call(module.channel(), 1.75), 3);
}

TEST(TypedCall, AsynchronousCallGivesItsResultOnceAnsweredWhileSynchronousCallsGoOn) {
  ModuleHost module(testModule());
  test::Gate gate;
  auto held = XELK_TEST_FUNCTION(passGate)::start(module.channel(), &gate, 99u);
  ASSERT_TRUE(held.sent());
  EXPECT_FALSE(held.waitFor(50));
  EXPECT_EQ(XELK_TEST_FUNCTION(add)::call(module.channel(), 20, 22), 42);
  gate.release();
  EXPECT_EQ(held.wait(), 99u);
  EXPECT_TRUE(held.waitFor(0));
  EXPECT_EQ(held.result(), 99u);
  EXPECT_EQ(gate.taskName, "CallPPCAsyncTask");
}

TEST(TypedCall, PendingCallLeftUnansweredIsWaitedForWhenItGoes) {
  ModuleHost module(testModule());
  test::Gate gate;
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    gate.release();
  });
  {
    auto held = XELK_TEST_FUNCTION(passGate)::start(module.channel(), &gate, 1u);
    ASSERT_TRUE(held.sent());
  }
  // The call's message was still with the server when the pending call went out of scope.
  EXPECT_TRUE(gate.returned);
  opener.join();
  EXPECT_FALSE(PPCWaitPortFor(module.channel().replyPort(), 20));
}

TEST(TypedCall, EngineFunctionsByName) {
  ModuleHost engine(modulePath(XELK_ENGINE_MODULE_FILE));
  XELK_CALL(engine, XELK_SetRenderColorModel, XELK_RGB15);
  EXPECT_EQ(XELK_CALL(engine, XELK_GetRenderColorModel), uint32_t(XELK_RGB15));
  auto pixelSize = XELK_CALL_ASYNC(engine, XELK_GetPixelSize);
  EXPECT_EQ(pixelSize.status(), kCallUnanswered);
  EXPECT_EQ(pixelSize.wait(), 2u);
  EXPECT_EQ(pixelSize.status(), kCallServed);
  engine.quit();
  auto late = XELK_CALL_ASYNC(engine, XELK_GetPixelSize);
  late.wait();
  EXPECT_EQ(late.status(), kCallServerGone);
}

}  // namespace
}  // namespace xelk

// The call server through real module tasks: the engine module for its own entries, the test
// module for blocking, ordering and host routines.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/test_module.h"
#include "xelk/color_model.h"
#include "xelk/module_host.h"
#include "xelk/typed_call.h"

namespace xelk {
namespace {

using test::Gate;
using test::testFunction;

constexpr uint32_t kNoAnswerMs = 50;

std::string testModule() { return modulePath("libxelktestmodule.so"); }

uintptr_t address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Takes the next answer from a reply port: the call message it carries.
const uintptr_t* nextAnswer(PPCPort* port) {
  PPCWaitPort(port);
  return reinterpret_cast<const uintptr_t*>(PPCGetMessageAttr(PPCGetMessage(port), PPCMSGATTR_DATA));
}

TEST(EngineModule, PixelSizeFollowsTheColourModelAndEachMessageComesBackOnce) {
  ModuleHost engine(modulePath("libxelkengine.so"));
  XELK_CALL(engine, XELK_SetRenderColorModel, XELK_RGB15);
  Call pixelSize(XELK_FUNCTION(XELK_GetPixelSize)::index, {});
  ASSERT_TRUE(engine.channel().send(pixelSize, kSynchronousCall));
  engine.channel().wait(pixelSize);
  EXPECT_EQ(pixelSize.result(), 2u);
  EXPECT_FALSE(PPCWaitPortFor(engine.channel().replyPort(), kNoAnswerMs));
}

TEST(EngineModule, ExportsTheFullTableEndedByNull) {
  PPCObject* object = PPCLoadObject(modulePath("libxelkengine.so").c_str());
  ASSERT_NE(object, nullptr) << PPCGetLoadError();
  const PPCFunction* table = PPCGetObjectFunctionTable(object);
  size_t count = 0;
  while (table[count] != nullptr) ++count;
  EXPECT_EQ(count, 119u);
  PPCUnLoadObject(object);
}

TEST(CallServer, UnknownAndUnbuiltIndicesAreAnsweredAtOnceWithZero) {
  const struct {
    std::string module;
    std::vector<uint32_t> indices;
  } cases[] = {
      {testModule(),
       {testFunction("notYetThere"), uint32_t(test::kTestFunctionNames.size()), 0xFFFFFFFFu}},
      {modulePath("libxelkengine.so"), {uint32_t(kEngineFunctionNames.size()), 120u, 0xFFFFFFFFu}},
  };
  for (const auto& c : cases) {
    ModuleHost module(c.module);
    for (uintptr_t command : {kSynchronousCall, kAsynchronousCall}) {
      for (uint32_t index : c.indices) {
        Call call(index, {1, 2, 3});
        call.words[kCallResult] = 0xDEAD;
        ASSERT_TRUE(module.channel().send(call, command));
        ASSERT_TRUE(module.channel().waitFor(call, 5000)) << c.module << " index " << index;
        EXPECT_EQ(call.result(), 0u) << c.module << " index " << index << " command " << command;
      }
    }
  }
}

TEST(CallServer, ConvertsArgumentsAndResultsByType) {
  ModuleHost module(testModule());
  EXPECT_EQ(module.call(testFunction("add"), {5, 7}), 12u);
  // Integer arguments are the low 32 bits of their words; signed results are sign-extended.
  EXPECT_EQ(module.call(testFunction("add"), {0xFFFFFFFF00000002u, static_cast<uintptr_t>(-5)}),
            static_cast<uintptr_t>(-3));
  EXPECT_EQ(module.call(testFunction("twice"), {std::bit_cast<uint32_t>(-2.25f)}),
            static_cast<uintptr_t>(-4));
  EXPECT_EQ(module.call(testFunction("notYetThere"), {1}), 0u);
}

TEST(CallServer, AsynchronousCallIsAnsweredAfterItsFunctionWhileSynchronousCallsGoOn) {
  ModuleHost module(testModule());
  Gate gate;
  Call held(testFunction("passGate"), {address(&gate), 99});
  ASSERT_TRUE(module.channel().send(held, kAsynchronousCall));
  EXPECT_FALSE(module.channel().waitFor(held, kNoAnswerMs));
  EXPECT_EQ(module.call(testFunction("add"), {20, 22}), 42u);
  gate.release();
  module.channel().wait(held);
  EXPECT_TRUE(gate.returned);
  EXPECT_EQ(gate.taskName, "CallPPCAsyncTask");
  EXPECT_EQ(held.result(), 99u);
}

TEST(CallServer, AsynchronousCallsAreAnsweredInTheOrderTheyEnd) {
  ModuleHost module(testModule());
  Gate first, second;
  Call a(testFunction("passGate"), {address(&first), 1});
  Call b(testFunction("passGate"), {address(&second), 2});
  ASSERT_TRUE(module.channel().send(a, kAsynchronousCall));
  ASSERT_TRUE(module.channel().send(b, kAsynchronousCall));
  PPCPort* replies = module.channel().replyPort();
  second.release();
  EXPECT_EQ(nextAnswer(replies), b.words.data());
  first.release();
  EXPECT_EQ(nextAnswer(replies), a.words.data());
  EXPECT_EQ(a.result(), 1u);
  EXPECT_EQ(b.result(), 2u);
}

TEST(CallServer, QuitIsAnsweredAndNothingAfterIt) {
  ModuleHost module(testModule());
  Call quit(0, {});
  Call after(testFunction("add"), {1, 1});
  after.words[kCallResult] = 0xABC;
  ASSERT_TRUE(module.channel().send(quit, kQuit));
  ASSERT_TRUE(module.channel().send(after, kSynchronousCall));
  module.channel().wait(quit);
  module.quit();  // returns once the server's task has ended
  EXPECT_FALSE(module.channel().waitFor(after, kNoAnswerMs));
  EXPECT_EQ(after.result(), 0xABCu);
}

TEST(CallServer, OtherCommandsComeBackWithTheResultUntouched) {
  ModuleHost module(testModule());
  for (uintptr_t command : {0u, 9u, 44u, 0x12345678u}) {
    Call call(testFunction("add"), {3, 4});
    call.words[kCallResult] = 0xC0FFEE;
    ASSERT_TRUE(module.channel().send(call, command));
    ASSERT_TRUE(module.channel().waitFor(call, 5000)) << "command " << command;
    EXPECT_EQ(call.result(), 0xC0FFEEu) << "command " << command;
  }
}

std::thread::id routineThread;

uintptr_t recordThread(uintptr_t argument) {
  routineThread = std::this_thread::get_id();
  return argument + 1;
}

TEST(CallServer, HostRoutinesRunOnTheWaitingHostsThread) {
  ModuleHost module(testModule());
  for (uintptr_t command : {kSynchronousCall, kAsynchronousCall}) {
    routineThread = {};
    Call call(testFunction("callHost"), {address(reinterpret_cast<const void*>(&recordThread)), 41});
    ASSERT_TRUE(module.channel().send(call, command));
    module.channel().wait(call);
    EXPECT_EQ(call.result(), 42u);
    EXPECT_EQ(routineThread, std::this_thread::get_id());
  }
}

TEST(CallServerLoad, ManyAsynchronousCallsFromSeveralThreadsAreEachAnsweredOnce) {
  constexpr int kThreads = 4;
  constexpr int kCallsPerThread = 2500;
  constexpr size_t kInFlight = 32;
  ModuleHost module(testModule());
  std::atomic<int> wrong{0};
  auto client = [&](int thread) {
    CallChannel channel(module.serverPort());
    std::mt19937 random(static_cast<uint32_t>(thread));
    std::vector<std::unique_ptr<Call>> pending;
    std::vector<int> answers(kCallsPerThread, 0);
    auto settle = [&](Call& call) {
      channel.wait(call);
      int id = static_cast<int>(call.result());
      if (id < 0 || id >= kCallsPerThread) {
        ++wrong;
      } else {
        ++answers[static_cast<size_t>(id)];
      }
    };
    for (int id = 0; id < kCallsPerThread; ++id) {
      if (pending.size() == kInFlight) {
        settle(*pending.front());
        pending.erase(pending.begin());
      }
      auto call = std::make_unique<Call>(testFunction("sleepThenReturn"),
                                         std::initializer_list<uintptr_t>{random() % 200, static_cast<uintptr_t>(id)});
      if (!channel.send(*call, kAsynchronousCall)) ++wrong;
      pending.push_back(std::move(call));
    }
    for (auto& call : pending) settle(*call);
    for (int count : answers) {
      if (count != 1) ++wrong;
    }
    if (PPCWaitPortFor(channel.replyPort(), 10)) ++wrong;  // nothing answered twice
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(client, t);
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace xelk

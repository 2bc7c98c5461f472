// The call server through real module tasks: the engine module for its own entries, the test
// module for blocking, ordering and host routines.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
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

// Drives the server task of a loaded module and checks what it writes back into each call: a
// result word and a status. A test sends a Call with a command, waits on the channel that sent it,
// and only then reads the answer. Where order matters, a Gate in the test's own memory, passed by
// address, holds a call inside the module until the test releases it. The later tests turn to
// lifetime (quitting, unloading, leftover threads, calls destroyed early) and to load from several
// client threads.
constexpr uint32_t kNoAnswerMs = 50;

std::string testModule() { return modulePath("libxelktestmodule.so"); }

uintptr_t address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

TEST(EngineModule, PixelSizeFollowsTheColourModelAndEachMessageComesBackOnce) {
  ModuleHost engine(modulePath(XELK_ENGINE_MODULE_FILE));
  XELK_CALL(engine, XELK_SetRenderColorModel, XELK_RGB15);
  // Sent by hand rather than through XELK_CALL, so that the reply port can be watched afterwards:
  // a second answer to the same message would turn up there.
  Call pixelSize(XELK_FUNCTION(XELK_GetPixelSize)::index, {});
  ASSERT_TRUE(engine.channel().send(pixelSize, kSynchronousCall));
  engine.channel().wait(pixelSize);
  EXPECT_EQ(pixelSize.result(), 2u);
  EXPECT_FALSE(PPCWaitPortFor(engine.channel().replyPort(), kNoAnswerMs));
}

TEST(EngineModule, ExportsTheFullTableEndedByNull) {
  PPCObject* object = PPCLoadObject(modulePath(XELK_ENGINE_MODULE_FILE).c_str());
  ASSERT_NE(object, nullptr) << PPCGetLoadError();
  const PPCFunction* table = PPCGetObjectFunctionTable(object);
  // The count leaves out the closing null, so it is the number of entries a host can index, 0 to
  // 119.
  size_t count = 0;
  while (table[count] != nullptr) ++count;
  EXPECT_EQ(count, 120u);
  PPCUnLoadObject(object);
}

// Covers a name listed in the test module's table but not built, the first index past each list
// and the largest index there is. Both commands must give the same answer.
TEST(CallServer, UnknownAndUnbuiltIndicesAreAnsweredAtOnceWithZero) {
  const struct {
    std::string module;
    std::vector<uint32_t> indices;
  } cases[] = {
      {testModule(),
       {testFunction("notYetThere"), uint32_t(test::kTestFunctionNames.size()), 0xFFFFFFFFu}},
      {modulePath(XELK_ENGINE_MODULE_FILE), {uint32_t(kEngineFunctionNames.size()), uint32_t(kEngineFunctionNames.size() + 1), 0xFFFFFFFFu}},
  };
  for (const auto& c : cases) {
    ModuleHost module(c.module);
    for (uintptr_t command : {kSynchronousCall, kAsynchronousCall}) {
      for (uint32_t index : c.indices) {
        Call call(index, {1, 2, 3});
        // Set beforehand so that the zero expected below must have been written by the server and
        // cannot be left over.
        call.words[kCallResult] = 0xDEAD;
        ASSERT_TRUE(module.channel().send(call, command));
        ASSERT_TRUE(module.channel().waitFor(call, 5000)) << c.module << " index " << index;
        EXPECT_EQ(call.result(), 0u) << c.module << " index " << index << " command " << command;
        EXPECT_EQ(call.status(), kCallNotProvided) << c.module << " index " << index;
      }
    }
  }
}

TEST(CallServer, ConvertsArgumentsAndResultsByType) {
  ModuleHost module(testModule());
  CallStatus status = kCallUnanswered;
  EXPECT_EQ(module.call(testFunction("add"), {5, 7}, &status), 12u);
  EXPECT_EQ(status, kCallServed);
  // Integer arguments are the low 32 bits of their words; signed results are sign-extended.
  EXPECT_EQ(module.call(testFunction("add"), {0xFFFFFFFF00000002u, static_cast<uintptr_t>(-5)}),
            static_cast<uintptr_t>(-3));
  // The float travels as its bit pattern in the low half of the word. Twice -2.25 is -4.5, which
  // becomes -4 as a signed integer, cut towards zero.
  EXPECT_EQ(module.call(testFunction("twice"), {std::bit_cast<uint32_t>(-2.25f)}),
            static_cast<uintptr_t>(-4));
  EXPECT_EQ(module.call(testFunction("notYetThere"), {1}, &status), 0u);
  EXPECT_EQ(status, kCallNotProvided);
}

TEST(CallServer, AsynchronousCallIsAnsweredAfterItsFunctionWhileSynchronousCallsGoOn) {
  ModuleHost module(testModule());
  Gate gate;
  Call held(testFunction("passGate"), {address(&gate), 99});
  ASSERT_TRUE(module.channel().send(held, kAsynchronousCall));
  EXPECT_FALSE(module.channel().waitFor(held, kNoAnswerMs));
  // Answered while the gate is still shut, so the held call cannot be occupying the task that
  // takes messages from the server's port.
  EXPECT_EQ(module.call(testFunction("add"), {20, 22}), 42u);
  gate.release();
  module.channel().wait(held);
  // Checked only after the wait: an answer sent before the function had returned would show here
  // as false.
  EXPECT_TRUE(gate.hasReturned());
  EXPECT_EQ(gate.taskName, "CallPPCAsyncTask");
  EXPECT_EQ(held.result(), 99u);
  EXPECT_EQ(held.status(), kCallServed);
}

// Synchronous calls run one at a time, also one the server hands to a task it keeps (as it does
// once an asynchronous call has left one free): a call from another channel waits.
TEST(CallServer, SynchronousCallsRunOneAtATimeAlsoInAKeptTask) {
  ModuleHost module(testModule());
  Call first(testFunction("add"), {1, 2});
  // Run to its end first, so that a finished asynchronous call has left a task free when the gated
  // synchronous call arrives.
  ASSERT_TRUE(module.channel().send(first, kAsynchronousCall));
  module.channel().wait(first);
  Gate gate;
  Call held(testFunction("passGate"), {address(&gate), 5});
  ASSERT_TRUE(module.channel().send(held, kSynchronousCall));
  // Until the held call is inside its function, a missing answer to the next one would prove
  // nothing about the two overlapping.
  gate.awaitCall();
  // A second client of the same server. The rule is about the server as a whole, so a call from
  // another channel has to queue as well.
  CallChannel other(module.serverPort());
  Call next(testFunction("add"), {2, 3});
  ASSERT_TRUE(other.send(next, kSynchronousCall));
  EXPECT_FALSE(other.waitFor(next, kNoAnswerMs));
  gate.release();
  module.channel().wait(held);
  other.wait(next);
  EXPECT_EQ(held.result(), 5u);
  EXPECT_EQ(next.result(), 5u);
  EXPECT_EQ(next.status(), kCallServed);
}

// The call sent second has its gate opened first. Its answer must arrive while the first is still
// held, so sending order does not bind the answers.
TEST(CallServer, AsynchronousCallsAreAnsweredInTheOrderTheyEnd) {
  ModuleHost module(testModule());
  Gate first, second;
  Call a(testFunction("passGate"), {address(&first), 1});
  Call b(testFunction("passGate"), {address(&second), 2});
  ASSERT_TRUE(module.channel().send(a, kAsynchronousCall));
  ASSERT_TRUE(module.channel().send(b, kAsynchronousCall));
  second.release();
  module.channel().wait(b);
  EXPECT_FALSE(module.channel().waitFor(a, kNoAnswerMs));
  first.release();
  module.channel().wait(a);
  EXPECT_EQ(a.result(), 1u);
  EXPECT_EQ(b.result(), 2u);
}

TEST(CallServer, AfterQuitEveryCallComesBackUnserved) {
  ModuleHost module(testModule());
  Call quit(0, {});
  Call after(testFunction("add"), {1, 1});
  // An unserved call keeps its old result, unlike one with an unknown index, whose result is
  // cleared to zero. Callers therefore have to look at the status before the result.
  after.words[kCallResult] = 0xABC;
  ASSERT_TRUE(module.channel().send(quit, kQuit));
  // Answered unserved, or refused when the server has ended already.
  if (module.channel().send(after, kSynchronousCall)) module.channel().wait(after);
  module.channel().wait(quit);
  EXPECT_EQ(quit.status(), kCallServed);
  EXPECT_EQ(after.status(), kCallServerGone);
  EXPECT_EQ(after.result(), 0xABCu);
  module.quit();  // returns once the server's task has ended
  CallStatus status = kCallUnanswered;
  // With the server's task gone, a call still returns, giving zero and kCallServerGone, instead of
  // waiting for an answer that cannot come.
  EXPECT_EQ(module.call(testFunction("add"), {2, 3}, &status), 0u);
  EXPECT_EQ(status, kCallServerGone);
}

TEST(CallServer, MessagesShorterThanACallAreRefusedUntouched) {
  ModuleHost module(testModule());
  PPCPort* replies = PPCCreatePort();
  // A bare message is used here because the test must choose the length itself. It is taken back
  // from the reply port in each round before it is sent again.
  PPCMessage* message = PPCCreateMessage(replies, 0);
  // From nothing at all through one word and ten words to 87 bytes, a single byte short of the
  // full 88. Only the last length is served, and gives 1 + 2 = 3.
  for (uint32_t length : {0u, 8u, 10u * 8u, 87u, 88u}) {
    CallMessage words{kSynchronousCall, testFunction("add"), 1, 2};
    words[kCallResult] = 0xBEEF;
    // The server writes its result into this array, not into a copy, so the array has to live
    // until the message is back.
    ASSERT_TRUE(PPCSendMessage(module.serverPort(), message, words.data(), length, 0));
    PPCWaitPort(replies);
    ASSERT_EQ(PPCGetMessage(replies), message);
    bool whole = length == sizeof words;
    EXPECT_EQ(PPCGetMessageAttr(message, PPCMSGATTR_STATUS), whole ? kCallServed : kCallRefused)
        << length << " bytes";
    EXPECT_EQ(words[kCallResult], whole ? 3u : 0xBEEFu) << length << " bytes";
  }
  PPCDeleteMessage(message);
  PPCDeletePort(replies);
}

TEST(CallServer, AnAsynchronousCallWithoutATaskIsAnsweredAtOnce) {
  ModuleHost module(testModule());
  // Set once the module is running: its server already uses up the limit of one, and no further
  // task can be started for the asynchronous call.
  PPCSetTaskLimit(1);  // the server's own task
  Call call(testFunction("add"), {1, 2});
  call.words[kCallResult] = 0xBEEF;
  ASSERT_TRUE(module.channel().send(call, kAsynchronousCall));
  module.channel().wait(call);
  EXPECT_EQ(call.status(), kCallNotStarted);
  // The 0xBEEF put in before must be gone: a call that could not be started has its result
  // cleared, as one with an unknown index has.
  EXPECT_EQ(call.result(), 0u);
  EXPECT_EQ(module.call(testFunction("add"), {1, 2}), 3u) << "synchronous calls need no task";
  // The limit is not tied to this module, so it is put back for the tests that follow.
  PPCSetTaskLimit(0);
}

// The function index is valid here and only the command is unknown. The status is the one for an
// unknown index, but the result stays as the caller left it.
TEST(CallServer, OtherCommandsComeBackWithTheResultUntouched) {
  ModuleHost module(testModule());
  for (uintptr_t command : {0u, 9u, 44u, 0x12345678u}) {
    Call call(testFunction("add"), {3, 4});
    call.words[kCallResult] = 0xC0FFEE;
    ASSERT_TRUE(module.channel().send(call, command));
    ASSERT_TRUE(module.channel().waitFor(call, 5000)) << "command " << command;
    EXPECT_EQ(call.result(), 0xC0FFEEu) << "command " << command;
    EXPECT_EQ(call.status(), kCallNotProvided) << "command " << command;
  }
}

std::thread::id routineThread;

// Gives back its argument plus one, so that 41 coming back as 42 shows both words made the trip
// between module and host.
uintptr_t recordThread(uintptr_t argument) {
  routineThread = std::this_thread::get_id();
  return argument + 1;
}

// Synchronous calls before any asynchronous one and after (served in the task it left).
TEST(CallServer, HostRoutinesRunOnTheWaitingHostsThread) {
  ModuleHost module(testModule());
  for (uintptr_t command : {kSynchronousCall, kAsynchronousCall, kSynchronousCall}) {
    // Cleared for each round, or the id left by the round before would satisfy the check even if
    // the routine had not run.
    routineThread = {};
    Call call(testFunction("callHost"), {address(reinterpret_cast<const void*>(&recordThread)), 41});
    ASSERT_TRUE(module.channel().send(call, command));
    // More than a wait for the answer: the routine itself runs in here, on this thread, and the
    // module's function cannot finish before it has.
    module.channel().wait(call);
    EXPECT_EQ(call.result(), 42u);
    EXPECT_EQ(routineThread, std::this_thread::get_id());
  }
}

TEST(CallLifetime, AHostThatQuitsWhileAsynchronousCallsRunGetsTheirAnswers) {
  Gate gate;
  // Declared outside the block, like the gate, because its answer is read after the module has
  // gone.
  Call held(testFunction("passGate"), {address(&gate), 99});
  std::vector<std::unique_ptr<Call>> sleepers;
  {
    ModuleHost module(testModule());
    ASSERT_TRUE(module.channel().send(held, kAsynchronousCall));
    // Makes sure the call is already running when the quit arrives, and not still queued behind
    // it.
    gate.awaitCall();
    Call quit(0, {});
    ASSERT_TRUE(module.channel().send(quit, kQuit));
    module.channel().wait(quit);
    // The server has quit and waits for the held call; what comes now is not served.
    Call late(testFunction("add"), {1, 2});
    ASSERT_TRUE(module.channel().send(late, kAsynchronousCall));
    module.channel().wait(late);
    EXPECT_EQ(late.status(), kCallServerGone);
    // Has to come before the block ends: the server waits for the held call, and nobody else would
    // open the gate.
    gate.release();
    module.channel().wait(held);
  }
  EXPECT_EQ(held.status(), kCallServed);
  EXPECT_EQ(held.result(), 99u);
  {
    ModuleHost module(testModule());
    for (uintptr_t id = 0; id < 8; ++id) {
      // Each call sleeps 20000 microseconds, or 20 ms, so the block closes with calls still
      // running. They are held by pointer so that a growing vector does not move a Call whose
      // message is out.
      sleepers.push_back(std::make_unique<Call>(testFunction("sleepThenReturn"),
                                                std::initializer_list<uintptr_t>{20000, id}));
      ASSERT_TRUE(module.channel().send(*sleepers.back(), kAsynchronousCall));
    }
  }  // quits and unloads while the calls sleep in the module
  for (uintptr_t id = 0; id < sleepers.size(); ++id) {
    // The test has not waited for these calls itself; the module's shutdown must have collected
    // the answers before it returned.
    EXPECT_FALSE(sleepers[id]->outstanding());
    EXPECT_EQ(sleepers[id]->status(), kCallServed);
    EXPECT_EQ(sleepers[id]->result(), id);
  }
}

// Works below ModuleHost, with the kernel calls themselves, so that the test can give up its hold
// on the object while the server task is still running.
TEST(CallLifetime, ARunningTaskKeepsItsModuleLoaded) {
  PPCObject* object = PPCLoadObject(testModule().c_str());
  ASSERT_NE(object, nullptr) << PPCGetLoadError();
  PPCPort* ends = PPCCreatePort();
  // Its return to this port tells the test that the task has ended; the loop at the bottom waits
  // for that before message and port are deleted.
  PPCMessage* startup = PPCCreateMessage(ends, sizeof(uintptr_t));
  uintptr_t startupData[1] = {address(object)};
  const TagItem tags[] = {
      {PPCTASKTAG_STARTUP_MSG, address(startup)},
      {PPCTASKTAG_STARTUP_MSGDATA, address(startupData)},
      {PPCTASKTAG_MSGPORT, 1},
      {TAG_DONE, 0},
  };
  PPCPort* server = PPCGetTaskPort(PPCCreateTask(object, tags));
  ASSERT_NE(server, nullptr);
  PPCUnLoadObject(object);  // the server task still runs the module's code
  {
    CallChannel channel(server);
    EXPECT_EQ(channel.call(testFunction("add"), {40, 2}), 42u);
    Call quit(0, {});
    // Without the quit the server would go on serving and the startup message would not come back.
    ASSERT_TRUE(channel.send(quit, kQuit));
    channel.wait(quit);
  }
  while (PPCGetMessage(ends) != startup) PPCWaitPort(ends);
  PPCDeleteMessage(startup);
  PPCDeletePort(ends);
}

// Counts the entries in /proc/self/task, one for each thread of the process, so it sees every
// thread, whoever started it.
size_t processThreads() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

// The threads left once a module that served `serve(module)` has quit and been unloaded.
template <class Serve>
size_t threadsAfter(Serve&& serve) {
  {
    // Lives in a block of its own, so that its shutdown is complete before the threads are
    // counted.
    ModuleHost module(testModule());
    serve(module);
  }
  return processThreads();
}

// The tasks that serve asynchronous calls outlast their calls, and are woken for the next after
// a pause (longer than they poll for it), but end with the server: after the module, the process
// has the threads it had after one that served a synchronous call alone (a thread that has
// ended may linger in the list for a moment).
TEST(CallLifetime, AsynchronousCallTasksEndWithTheServer) {
  // The baseline also loads a module and makes a call, so threads that any such use leaves in the
  // process are in both counts.
  const size_t before = threadsAfter([](ModuleHost& module) {
    EXPECT_EQ(module.call(testFunction("add"), {1, 2}), 3u);
  });
  size_t after = threadsAfter([](ModuleHost& module) {
    for (uintptr_t id = 0; id < 6; ++id) {
      // Calls 1, 3 and 5 follow a 20 ms pause, while 2 and 4 are sent straight after an answer, so
      // a kept task is met both long idle and only just free.
      if (id % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Call call(testFunction("sleepThenReturn"), {0, id});
      ASSERT_TRUE(module.channel().send(call, kAsynchronousCall));
      module.channel().wait(call);
      EXPECT_EQ(call.status(), kCallServed) << "call " << id;
      EXPECT_EQ(call.result(), id);
    }
    std::vector<std::unique_ptr<Call>> atOnce;
    // Eight calls of 2 ms sent without waiting overlap and need several tasks at once, all of
    // which must be gone at the end.
    for (uintptr_t id = 0; id < 8; ++id) {
      atOnce.push_back(std::make_unique<Call>(testFunction("sleepThenReturn"),
                                              std::initializer_list<uintptr_t>{2000, id}));
      ASSERT_TRUE(module.channel().send(*atOnce.back(), kAsynchronousCall));
    }
    for (uintptr_t id = 0; id < atOnce.size(); ++id) {
      module.channel().wait(*atOnce[id]);
      EXPECT_EQ(atOnce[id]->result(), id);
    }
  });
  // Gives lingering threads up to 500 rounds of 10 ms, five seconds in all, and stops as soon as
  // the count is down.
  for (int wait = 0; wait < 500 && after > before; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    after = processThreads();
  }
  // Not an equality, since the baseline itself may have counted a thread that was about to
  // disappear.
  EXPECT_LE(after, before);
}

bool routineRan = false;

uintptr_t noteRun(uintptr_t argument) {
  routineRan = true;
  return argument;
}

// The call ends in an inner block, before the module does, so it is the call's own destructor that
// has to wait and run the routine, not the module's shutdown.
TEST(CallLifetime, DestroyingAnOutstandingCallWaitsForItsAnswer) {
  ModuleHost module(testModule());
  {
    // The routine runs on this thread only while it waits for an answer.
    Call call(testFunction("callHost"), {address(reinterpret_cast<const void*>(&noteRun)), 5});
    ASSERT_TRUE(module.channel().send(call, kAsynchronousCall));
  }
  EXPECT_TRUE(routineRan);
}

TEST(CallLifetime, AnOutstandingCallIsNotSentAgain) {
  ModuleHost module(testModule());
  Gate gate;
  Call call(testFunction("passGate"), {address(&gate), 7});
  ASSERT_TRUE(module.channel().send(call, kAsynchronousCall));
  gate.awaitCall();  // the server has taken the message
  // Refused with either command, and the refusal must leave the first sending as it was: still
  // outstanding, and later answered with 7.
  EXPECT_FALSE(module.channel().send(call, kAsynchronousCall));
  EXPECT_FALSE(module.channel().send(call, kSynchronousCall));
  EXPECT_TRUE(call.outstanding());
  gate.release();
  module.channel().wait(call);
  EXPECT_EQ(call.status(), kCallServed);
  EXPECT_EQ(call.result(), 7u);
  // The gate stays open after its release, so this second trip passes without another one.
  EXPECT_TRUE(module.channel().send(call, kSynchronousCall)) << "answered: it may go again";
  module.channel().wait(call);
  EXPECT_EQ(call.result(), 7u);
  EXPECT_FALSE(PPCWaitPortFor(module.channel().replyPort(), kNoAnswerMs)) << "answered once each";
}

// Four clients make 2500 calls each, 10000 in all, with at most 32 per client under way. Every
// call carries its own id as the value to return, which shows whose answer came back.
TEST(CallServerLoad, ManyAsynchronousCallsFromSeveralThreadsAreEachAnsweredOnce) {
  constexpr int kThreads = 4;
  constexpr int kCallsPerThread = 2500;
  constexpr size_t kInFlight = 32;
  ModuleHost module(testModule());
  // The client threads only count what goes wrong; the one check is made on the test's thread
  // after they have joined.
  std::atomic<int> wrong{0};
  auto client = [&](int thread) {
    CallChannel channel(module.serverPort());
    // Seeded with the thread's number, so each client draws the same delays in every run.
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
        // Always the oldest call, though later ones may have been answered first: wait() is for
        // one given call, whatever order the answers arrive in.
        settle(*pending.front());
        pending.erase(pending.begin());
      }
      auto call = std::make_unique<Call>(testFunction("sleepThenReturn"),
                                         std::initializer_list<uintptr_t>{random() % 200, static_cast<uintptr_t>(id)});
      if (!channel.send(*call, kAsynchronousCall)) ++wrong;
      pending.push_back(std::move(call));
    }
    for (auto& call : pending) settle(*call);
    // An id whose answer was lost stands at 0 and one that came back for two calls at 2; both
    // count as wrong.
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

TEST(CallServerLoad, QuittingUnderLoadAnswersEveryCallOnce) {
  constexpr int kThreads = 4;
  constexpr size_t kInFlight = 16;
  // Quitting waits for this many served calls, so that it meets a server in full work.
  constexpr int kServedBeforeQuit = 2000;
  auto module = std::make_unique<ModuleHost>(testModule());
  // Fetched before the clients start, because the main thread destroys the ModuleHost while they
  // are still sending.
  PPCPort* server = module->serverPort();
  std::atomic<int> served{0};
  std::atomic<int> wrong{0};
  auto client = [&](int thread) {
    CallChannel channel(server);
    std::mt19937 random(static_cast<uint32_t>(thread));
    std::deque<std::unique_ptr<Call>> pending;
    auto settle = [&](Call& call) {
      channel.wait(call);
      // The second argument is the id the function returns, so a served call checks itself against
      // its own message.
      if (call.status() == kCallServed && call.result() == call.words[kCallArguments + 1]) {
        // Besides being served, a call may only come back with kCallServerGone; any other status,
        // or a wrong result, counts as an error.
        ++served;
      } else if (call.status() != kCallServerGone) {
        ++wrong;
      }
    };
    // Has no limit of its own: a client stops only when a send is refused, which happens once the
    // server has gone.
    for (uintptr_t id = 0;; ++id) {
      if (pending.size() == kInFlight) {
        settle(*pending.front());
        pending.pop_front();
      }
      auto call = std::make_unique<Call>(testFunction("sleepThenReturn"),
                                         std::initializer_list<uintptr_t>{random() % 200, id});
      // Ids 0, 5, 10 and so on go synchronously and are settled at once, so the quit meets a
      // mixture of both kinds.
      bool synchronous = id % 5 == 0;
      if (!channel.send(*call, synchronous ? kSynchronousCall : kAsynchronousCall)) {
        if (call->status() != kCallServerGone) ++wrong;
        break;
      }
      if (synchronous) {
        settle(*call);
      } else {
        pending.push_back(std::move(call));
      }
    }
    // Calls sent before the refusal are still owed an answer, served or not; one that was dropped
    // would leave its client waiting here.
    for (auto& call : pending) settle(*call);
    if (PPCWaitPortFor(channel.replyPort(), 10)) ++wrong;  // nothing answered twice
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(client, t);
  while (served < kServedBeforeQuit) std::this_thread::yield();
  module.reset();  // quits while every client has calls running or queued
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace xelk

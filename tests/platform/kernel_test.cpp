// The kernel stand-in on its own: ports, messages, tasks, host routines, memory and tag lists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "xelk/ppc.h"

namespace {

// Exercises the kernel calls: message round trips between ports, tasks started from tag lists,
// routines called back on the host thread, zero-filled blocks and tag look-ups. A case that starts
// a task builds a Startup, hands it to startTask with an entry routine, and calls awaitEnd before
// it reads what the task wrote. Entry routines take no arguments, so they fetch their data pointer
// through PPCGetTaskAttr. The start-up message coming back marks the end of the task.
uintptr_t address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// The destructor does not wait for the task, so a test calls awaitEnd before the Startup goes out
// of scope; otherwise the message would be deleted while the task still holds it.
struct Startup {
  // Must stay declared before message, whose initializer uses it: members are initialized in
  // declaration order.
  PPCPort* replies = PPCCreatePort();
  PPCMessage* message = PPCCreateMessage(replies, 8);
  ~Startup() {
    PPCDeleteMessage(message);
    PPCDeletePort(replies);
  }
  // Waits for the task's end: its start-up message is back.
  void awaitEnd() {
    while (PPCGetMessage(replies) != message) PPCWaitPort(replies);
  }
};

// The length tag is 8 whatever data points to; probeEntry reads that number back, not the size of
// its object. Without a port the flag is 0x10000, nonzero as a whole but 0 in its low 16 bits;
// with one it is 0x10001, whose low bits give 1.
PPCTask* startTask(PPCTaskEntry entry, Startup& startup, void* data, bool withPort = false) {
  const TagItem tags[] = {
      {PPCTASKTAG_ENTRY, address(reinterpret_cast<const void*>(entry))},
      {PPCTASKTAG_STARTUP_MSG, address(startup.message)},
      {PPCTASKTAG_STARTUP_MSGDATA, address(data)},
      {PPCTASKTAG_STARTUP_MSGLENGTH, 8},
      {PPCTASKTAG_MSGPORT, withPort ? 0x10000u | 1u : 0x10000u},  // only the low 16 bits count
      {PPCTASKTAG_NAME, address("worker")},
      {TAG_DONE, 0},
  };
  return PPCCreateTask(nullptr, tags);
}

TEST(Ports, MessagesTravelToTheirPortAndBackToTheirReplyPort) {
  PPCPort* server = PPCCreatePort();
  PPCPort* replies = PPCCreatePort();
  PPCMessage* message = PPCCreateMessage(replies, 4);
  uint32_t data = 7;
  EXPECT_EQ(PPCGetMessage(server), nullptr);
  ASSERT_TRUE(PPCSendMessage(server, message, &data, 4, 0));
  EXPECT_FALSE(PPCSendMessage(server, message, &data, 4, 0)) << "already travelling";
  EXPECT_FALSE(PPCDeletePort(server)) << "a message waits on it";
  // Returns at once, since the message is already queued, and leaves it there for PPCGetMessage to
  // take.
  PPCWaitPort(server);
  ASSERT_EQ(PPCGetMessage(server), message);
  EXPECT_EQ(PPCGetMessageAttr(message, PPCMSGATTR_DATA), address(&data));
  PPCReplyMessage(message);
  EXPECT_TRUE(PPCWaitPortFor(replies, 1000));
  EXPECT_EQ(PPCGetMessage(replies), message);
  // The only reply was taken above, so this wait runs out and gives false.
  EXPECT_FALSE(PPCWaitPortFor(replies, 10));
  PPCDeleteMessage(message);
  EXPECT_TRUE(PPCDeletePort(server));
  EXPECT_TRUE(PPCDeletePort(replies));
}

TEST(Ports, StatusAndLengthTravelBesideTheDataAndSendingClearsTheStatus) {
  PPCPort* server = PPCCreatePort();
  PPCPort* replies = PPCCreatePort();
  PPCMessage* message = PPCCreateMessage(replies, 4);
  uint32_t data[2] = {};
  // The length sent, 6, differs from the 4 given at creation, so the check below tells which of
  // the two is reported.
  ASSERT_TRUE(PPCSendMessage(server, message, data, 6, 0));
  ASSERT_EQ(PPCGetMessage(server), message);
  EXPECT_EQ(PPCGetMessageAttr(message, PPCMSGATTR_LENGTH), 6u);
  EXPECT_EQ(PPCGetMessageAttr(message, PPCMSGATTR_STATUS), 0u);
  EXPECT_TRUE(PPCSetMessageAttr(message, PPCMSGATTR_STATUS, 0x5A));
  EXPECT_FALSE(PPCSetMessageAttr(message, PPCMSGATTR_DATA, 0)) << "only the status is settable";
  EXPECT_FALSE(PPCSetMessageAttr(nullptr, PPCMSGATTR_STATUS, 1));
  PPCReplyMessage(message);
  ASSERT_EQ(PPCGetMessage(replies), message);
  EXPECT_EQ(PPCGetMessageAttr(message, PPCMSGATTR_STATUS), 0x5Au);
  // The same message still carries 0x5A from its first trip; a new send must bring it back to 0.
  ASSERT_TRUE(PPCSendMessage(server, message, data, 8, 0));
  EXPECT_EQ(PPCGetMessageAttr(message, PPCMSGATTR_STATUS), 0u);
  // Taking the message empties the port, without which PPCDeletePort below would be refused.
  EXPECT_EQ(PPCGetMessage(server), message);
  PPCDeleteMessage(message);
  EXPECT_TRUE(PPCDeletePort(server));
  EXPECT_TRUE(PPCDeletePort(replies));
}

TEST(Ports, BadArgumentsAreRefusedWithoutHarm) {
  PPCPort* port = PPCCreatePort();
  PPCMessage* message = PPCCreateMessage(port, 0);
  uint32_t data = 0;
  EXPECT_FALSE(PPCSendMessage(port, message, nullptr, 4, 0)) << "null data";
  EXPECT_FALSE(PPCSendMessage(nullptr, message, &data, 4, 0));
  EXPECT_FALSE(PPCSendMessage(port, nullptr, &data, 4, 0));
  EXPECT_EQ(PPCGetMessage(nullptr), nullptr);
  EXPECT_EQ(PPCGetMessageAttr(nullptr, PPCMSGATTR_DATA), 0u);
  EXPECT_FALSE(PPCWaitPortFor(nullptr, 10));
  PPCReplyMessage(nullptr);
  PPCDeleteMessage(nullptr);
  EXPECT_FALSE(PPCDeletePort(nullptr));
  PPCDeleteMessage(message);
  // Succeeds only if none of the refused sends left the message queued here.
  EXPECT_TRUE(PPCDeletePort(port));
}

TEST(Ports, AReplyToADeletedPortGoesNowhere) {
  PPCPort* gone = PPCCreatePort();
  PPCPort* other = PPCCreatePort();
  PPCMessage* message = PPCCreateMessage(gone, 4);
  uint32_t data = 0;
  ASSERT_TRUE(PPCSendMessage(other, message, &data, 4, 0));
  ASSERT_EQ(PPCGetMessage(other), message);
  // Allowed although the message names this port for its reply: the message is out on the other
  // port, so nothing is queued here.
  ASSERT_TRUE(PPCDeletePort(gone));
  PPCReplyMessage(message);
  EXPECT_FALSE(PPCSendMessage(gone, message, &data, 4, 0));
  PPCDeleteMessage(message);
  EXPECT_TRUE(PPCDeletePort(other));
}

struct TaskProbe {
  // Starts at 1 so that the expected 0 can only come from the task.
  uintptr_t port = 1;
  std::string name;
  uint32_t length = 0;
};

uintptr_t probeEntry() {
  auto* probe = reinterpret_cast<TaskProbe*>(PPCGetTaskAttr(PPCTASKTAG_STARTUP_MSGDATA));
  probe->port = PPCGetTaskAttr(PPCTASKTAG_MSGPORT);
  probe->name = reinterpret_cast<const char*>(PPCGetTaskAttr(PPCTASKTAG_NAME));
  probe->length = static_cast<uint32_t>(PPCGetTaskAttr(PPCTASKTAG_STARTUP_MSGLENGTH));
  return 0;
}

TEST(Tasks, StartUpMessageReturnsWithItsDataWhenTheTaskEnds) {
  Startup startup;
  TaskProbe probe;
  ASSERT_NE(startTask(probeEntry, startup, &probe), nullptr);
  startup.awaitEnd();
  EXPECT_EQ(PPCGetMessageAttr(startup.message, PPCMSGATTR_DATA), address(&probe));
  EXPECT_EQ(probe.port, 0u) << "the port flag tests only the low 16 bits";
  EXPECT_EQ(probe.name, "worker");
  EXPECT_EQ(probe.length, 8u);
}

TEST(Tasks, AHostThreadHasNoPortNorStartUpData) {
  EXPECT_EQ(PPCGetTaskAttr(PPCTASKTAG_MSGPORT), 0u);
  EXPECT_EQ(PPCGetTaskAttr(PPCTASKTAG_STARTUP_MSGDATA), 0u);
  EXPECT_EQ(PPCCreateTask(nullptr, nullptr), nullptr) << "no entry routine";
}

// Needs a task started with withPort true. It serves exactly one message and then ends, which
// sends the start-up message back too.
uintptr_t waitOneMessage() {
  auto port = reinterpret_cast<PPCPort*>(PPCGetTaskAttr(PPCTASKTAG_MSGPORT));
  PPCWaitPort(port);
  PPCReplyMessage(PPCGetMessage(port));
  return 0;
}

TEST(Tasks, AMessageToATaskPortIsServedThere) {
  Startup startup;
  PPCTask* task = startTask(waitOneMessage, startup, nullptr, true);
  PPCPort* port = PPCGetTaskPort(task);
  ASSERT_NE(port, nullptr);
  PPCPort* replies = PPCCreatePort();
  PPCMessage* message = PPCCreateMessage(replies, 4);
  uint32_t data = 0;
  // The task may reach its PPCWaitPort before or after this send; the message stays queued until
  // taken, so either order works.
  ASSERT_TRUE(PPCSendMessage(port, message, &data, 4, 0));
  PPCWaitPort(replies);
  EXPECT_EQ(PPCGetMessage(replies), message);
  startup.awaitEnd();
  PPCDeleteMessage(message);
  EXPECT_TRUE(PPCDeletePort(replies));
}

// A task that ends, without taking a message, once the test lets it.
uintptr_t endWhenLet() {
  // The flag lives in the test's frame. While it is false the task keeps running, and so its port
  // stays in existence.
  auto* let = reinterpret_cast<std::atomic<bool>*>(PPCGetTaskAttr(PPCTASKTAG_STARTUP_MSGDATA));
  while (!*let) std::this_thread::yield();
  return 0;
}

TEST(Tasks, MessagesLeftOnAnEndedTasksPortGoBackUndelivered) {
  Startup startup;
  std::atomic<bool> let{false};
  PPCPort* port = PPCGetTaskPort(startTask(endWhenLet, startup, &let, true));
  ASSERT_NE(port, nullptr);
  PPCPort* replies = PPCCreatePort();
  PPCMessage* first = PPCCreateMessage(replies, 4);
  PPCMessage* second = PPCCreateMessage(replies, 4);
  uint32_t data[2] = {1, 2};
  ASSERT_TRUE(PPCSendMessage(port, first, &data[0], 4, 0));
  ASSERT_TRUE(PPCSendMessage(port, second, &data[1], 4, 0));
  // Set only after both sends, because the port goes away with the task and a later send would be
  // refused.
  let = true;
  startup.awaitEnd();
  // The messages come back in the order sent, and are already here once the start-up message has
  // returned, so no wait is needed.
  for (PPCMessage* message : {first, second}) {
    ASSERT_EQ(PPCGetMessage(replies), message);
    EXPECT_EQ(PPCGetMessageAttr(message, PPCMSGATTR_STATUS), PPCMSGSTATUS_UNDELIVERED);
  }
  EXPECT_EQ(PPCGetMessageAttr(second, PPCMSGATTR_DATA), address(&data[1]));
  EXPECT_FALSE(PPCSendMessage(port, first, &data[0], 4, 0)) << "the port is gone";
  PPCDeleteMessage(first);
  PPCDeleteMessage(second);
  EXPECT_TRUE(PPCDeletePort(replies));
}

TEST(Tasks, NoMoreTasksRunAtOnceThanTheLimit) {
  PPCSetTaskLimit(1);
  Startup first, second;
  std::atomic<bool> let{false};
  ASSERT_NE(startTask(endWhenLet, first, &let), nullptr);
  // The first task is still spinning on the flag, so the limit of 1 is reached. The refused start
  // leaves the second start-up message free for the retry below.
  EXPECT_EQ(startTask(endWhenLet, second, &let), nullptr);
  let = true;
  first.awaitEnd();
  EXPECT_NE(startTask(endWhenLet, second, &let), nullptr) << "the first has ended";
  second.awaitEnd();
  // The limit outlives this test, so it is put back; 0 does not forbid tasks, as later cases start
  // theirs under it.
  PPCSetTaskLimit(0);
}

std::atomic<std::thread::id> routineThread;

// Tripling makes the result differ from both the argument and the 0 of a failed call: 14 gives 42.
uintptr_t routine(uintptr_t argument) {
  routineThread = std::this_thread::get_id();
  return argument * 3;
}

uintptr_t callHostEntry() {
  auto* result = reinterpret_cast<uintptr_t*>(PPCGetTaskAttr(PPCTASKTAG_STARTUP_MSGDATA));
  *result = PPCCallM68k(routine, 14);
  return 0;
}

TEST(HostRoutines, RunOnTheHostThreadWhileItWaits) {
  Startup startup;
  uintptr_t result = 0;
  ASSERT_NE(startTask(callHostEntry, startup, &result), nullptr);
  startup.awaitEnd();  // the host waits here and serves the routine
  EXPECT_EQ(result, 42u);
  EXPECT_EQ(routineThread.load(), std::this_thread::get_id());
}

TEST(HostRoutines, RunAtOnceOnAHostThread) {
  // Clears the id left by an earlier case, which could otherwise satisfy the check below without
  // the routine running.
  routineThread = std::thread::id();
  EXPECT_EQ(PPCCallM68k(routine, 5), 15u);
  EXPECT_EQ(routineThread.load(), std::this_thread::get_id());
  EXPECT_EQ(PPCCallM68k(nullptr, 5), 0u);
}

struct Orphan {
  std::atomic<bool> hostGone{false};
  // Starts at 1, so a final 0 shows that the call gave zero; had the routine run, it would be 3.
  uintptr_t result = 1;
  Startup* startup;
};

uintptr_t orphanEntry() {
  auto* orphan = reinterpret_cast<Orphan*>(PPCGetTaskAttr(PPCTASKTAG_STARTUP_MSGDATA));
  while (!orphan->hostGone) std::this_thread::yield();
  orphan->result = PPCCallM68k(routine, 1);
  return 0;
}

TEST(HostRoutines, GiveZeroWhenTheHostThreadHasEnded) {
  Startup startup;
  Orphan orphan;
  // The task is started from a second thread so that this one, and not the test's, is its host
  // thread.
  std::thread host([&] { ASSERT_NE(startTask(orphanEntry, startup, &orphan), nullptr); });
  host.join();
  // Set only after the join, so the task makes its call when its host thread has surely ended. The
  // test's own thread then waits in awaitEnd, yet does not serve the routine.
  orphan.hostGone = true;
  startup.awaitEnd();
  EXPECT_EQ(orphan.result, 0u);
}

TEST(Memory, VecBlocksAreAlignedAndZeroFilled) {
  // Size 0 must still give a real block, and 33 runs one byte past the 32-byte alignment.
  for (size_t size : {0u, 1u, 12u, 33u, 4096u}) {
    auto* block = static_cast<unsigned char*>(PPCAllocVec(size, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(address(block) % 32, 0u);
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
    PPCFreeVec(block);
  }
  PPCFreeVec(nullptr);
}

TEST(Tags, LookUpsStopAtTheEndAndFollowChains) {
  const TagItem tail[] = {{0x803D0001, 11}, {0x803D0003, 33}, {TAG_DONE, 0}, {0x803D0004, 44}};
  // The entry after TAG_MORE is unreachable: the search moves to tail for good, so looking up
  // 0x803D0005 gives the default 9, not 55.
  const TagItem head[] = {{0x803D0001, 10}, {TAG_MORE, address(tail)}, {0x803D0005, 55}};
  EXPECT_EQ(GetTagData(0x803D0001, 0, head), 10u) << "first one wins";
  EXPECT_EQ(GetTagData(0x803D0003, 0, head), 33u) << "found through the chain";
  EXPECT_EQ(GetTagData(0x803D0004, 9, head), 9u) << "beyond the end";
  EXPECT_EQ(GetTagData(0x803D0005, 9, head), 9u) << "a chain does not come back";
  // The result points into the caller's own tail array, not at a copy.
  EXPECT_EQ(FindTagItem(0x803D0003, head), &tail[1]);
  EXPECT_EQ(FindTagItem(0x803D0003, nullptr), nullptr);
}

}  // namespace

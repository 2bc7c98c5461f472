// The kernel's records. One lock guards every port queue and every host-call queue; each task
// sleeps on a condition variable of its own, which whoever gives it work notifies.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "xelk/ppc.h"

struct PPCPort {
  uint64_t serial = 0;  // never reused, unlike the address
  std::deque<PPCMessage*> queue;
  std::vector<PPCTask*> waiters;
};

struct PPCMessage {
  PPCPort* replyPort = nullptr;
  uint64_t replySerial = 0;
  void* data = nullptr;
  uint32_t length = 0;
  uint32_t id = 0;
  uintptr_t status = 0;
  PPCPort* queuedOn = nullptr;  // the port holding the message, null while no port holds it
};

struct PPCObject {
  void* handle = nullptr;
  const PPCFunction* functionTable = nullptr;
  PPCTaskEntry taskEntry = nullptr;
  size_t holds = 1;  // the loader's and one per running task created from it; under the lock
};

namespace xelk::kernel {

// A routine posted by a module task to run on its host's thread.
struct HostCall {
  PPCHostRoutine routine;
  uintptr_t argument;
  PPCTask* caller;
  uintptr_t result = 0;
  bool done = false;
};

std::mutex& lock();

// Ports that exist. A reply to a port deleted meanwhile, or a message sent to one, goes nowhere
// instead of into freed memory. Messages still on a port that is destroyed go back to their
// reply ports undelivered. The lock is held for all four.
PPCPort* createPort();
void destroyPort(PPCPort* port);
bool isLive(PPCPort* port, uint64_t serial);
bool isLive(PPCPort* port);

// Puts a message on a port and wakes its waiters; the kernel lock is held.
void enqueue(PPCPort* port, PPCMessage* message);

// Takes a hold on a module object (the lock is held), or drops one: the last unloads it.
void holdObject(PPCObject* object);
void releaseObject(PPCObject* object);

}  // namespace xelk::kernel

struct PPCTask : std::enable_shared_from_this<PPCTask> {
  std::string name;
  PPCTaskEntry entry = nullptr;
  PPCPort* port = nullptr;
  PPCMessage* startupMessage = nullptr;
  PPCObject* object = nullptr;  // held while the task runs
  uintptr_t startupData = 0;
  uint32_t startupLength = 0;
  uint32_t startupId = 0;
  std::condition_variable wake;

  // Module tasks: the host thread's task that started this task or its ancestor.
  std::shared_ptr<PPCTask> host;
  // Host tasks (threads the kernel did not start): routines waiting to run, and whether the
  // thread still exists to run them.
  std::deque<xelk::kernel::HostCall*> hostCalls;
  bool alive = true;

  bool isHost() const { return host == nullptr; }
};

namespace xelk::kernel {

// The calling thread's task; a thread the kernel did not start becomes a host task.
PPCTask& currentTask();
// Makes `task` the calling thread's task (a thread the kernel starts).
void adoptTask(std::shared_ptr<PPCTask> task);
// Ends the calling thread's task.
void releaseCurrentTask();

// Runs the host routines posted to a host task; the lock is held and released around each.
void serveHostCalls(PPCTask& host, std::unique_lock<std::mutex>& held);

}  // namespace xelk::kernel

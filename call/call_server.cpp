// The call server: a module's task serves call messages from its port, asynchronous calls in
// tasks "CallPPCAsyncTask" that it keeps: a task that has answered its call waits for the next,
// so a host calling asynchronously frame after frame does not start a thread for every call.
// A synchronous call goes to a free kept task too, while the server waits for it, so that the
// calls of a frame run on one thread and find the data the ones before left in its caches; with
// no task free the server runs it itself.
#include <chrono>
#include <deque>
#include <thread>
#include <unordered_map>
#include <vector>

#include "call/module_table.h"
#include "xelk/call_message.h"
#include "xelk/call_status.h"

namespace xelk::call {

extern const char TaskName[] = "CallPPCAsyncTask";

uintptr_t notBuilt(const uintptr_t*) { return 0; }

namespace {

constexpr uintptr_t kAsyncStackBytes = 102400;
// Free tasks kept beyond this many end; more run while more calls run at once.
constexpr size_t kFreeTasksKept = 2;
// How long a free task polls its port, yielding, before it sleeps, and the server its own while
// a task runs a synchronous call: a host's next call, and the end of a short call, come within
// this, sooner than a sleeping thread is woken.
constexpr std::chrono::microseconds kFreePollTime{1000};

// A kept task, owned by the server. Its job message carries this record to the task: the host's
// message and call to serve, or no message, which ends the task. The task replies the job once
// it has answered the host; its start-up message comes back when it has ended.
struct KeptTask {
  PPCMessage* startup = nullptr;
  PPCMessage* job = nullptr;
  PPCPort* port = nullptr;
  PPCMessage* hostMessage = nullptr;
  uintptr_t* call = nullptr;
};

void answer(PPCMessage* message, CallStatus status) {
  PPCSetMessageAttr(message, PPCMSGATTR_STATUS, status);
  PPCCacheFlushAll();
  PPCReplyMessage(message);
}

bool isServed(uintptr_t index) {
  return index < moduleTable.count && moduleTable.functions[index] != &notBuilt;
}

uintptr_t callFunction(uintptr_t* call) {
  return moduleTable.functions[call[kCallFunction]](call + kCallArguments);
}

// The next message on a port: polled for a while, then waited for.
PPCMessage* nextMessageOn(PPCPort* port) {
  const auto pollUntil = std::chrono::steady_clock::now() + kFreePollTime;
  for (;;) {
    if (PPCMessage* message = PPCGetMessage(port)) return message;
    if (std::chrono::steady_clock::now() < pollUntil) {
      std::this_thread::yield();
    } else {
      PPCWaitPort(port);
    }
  }
}

class Server {
 public:
  Server(PPCObject* object, PPCPort* port) : object_(object), port_(port) {}

  // Serves until quit, and after it until every kept task has ended, so that no task outlives
  // the server with a host's call message still to write. Messages that arrive after quit are
  // answered unserved; the kernel returns those still queued at the end.
  void run() {
    bool quit = false;
    while (!quit || !kept_.empty()) {
      PPCMessage* message = nextMessage();
      if (message == nullptr) continue;
      if (auto own = kept_.find(message); own != kept_.end()) {
        if (message == own->second->startup) {
          forget(own->second);
        } else {
          taskFree(own->second, quit);
        }
      } else if (quit) {
        answer(message, kCallServerGone);
      } else if (CallStatus status = serve(message, quit); status != kCallUnanswered) {
        answer(message, status);
        if (quit) endFreeTasks();
      }
    }
  }

 private:
  // Serves a host's message; kCallUnanswered when its answer comes later, from a kept task.
  CallStatus serve(PPCMessage* message, bool& quit) {
    if (PPCGetMessageAttr(message, PPCMSGATTR_LENGTH) < sizeof(CallMessage)) return kCallRefused;
    auto* call = reinterpret_cast<uintptr_t*>(PPCGetMessageAttr(message, PPCMSGATTR_DATA));
    switch (call[kCallCommand]) {
      case kSynchronousCall:
        if (!isServed(call[kCallFunction])) break;
        if (!free_.empty() && serveInFreeTask(message, call)) return kCallUnanswered;
        call[kCallResult] = callFunction(call);
        return kCallServed;
      case kAsynchronousCall:
        if (!isServed(call[kCallFunction])) break;
        if (startAsynchronousCall(message, call)) return kCallUnanswered;
        call[kCallResult] = 0;
        return kCallNotStarted;
      case kQuit:
        quit = true;
        return kCallServed;
      default:
        // Not a command, or the completion command, which no host message carries.
        return kCallNotProvided;
    }
    call[kCallResult] = 0;
    return kCallNotProvided;
  }

  // The messages put aside while a synchronous call ran in a task first, in order, then those on
  // the port; null when the port had none after all.
  PPCMessage* nextMessage() {
    if (!putAside_.empty()) {
      PPCMessage* message = putAside_.front();
      putAside_.pop_front();
      return message;
    }
    PPCWaitPort(port_);
    return PPCGetMessage(port_);
  }

  // Runs the call in a free task, which answers the host, and returns once the task is free
  // again, putting aside what comes meanwhile: synchronous calls run one at a time. False when
  // the task cannot be given the call.
  bool serveInFreeTask(PPCMessage* hostMessage, uintptr_t* call) {
    KeptTask* task = free_.back();
    free_.pop_back();
    task->hostMessage = hostMessage;
    task->call = call;
    if (!PPCSendMessage(task->port, task->job, task, sizeof *task, 0)) return false;
    for (PPCMessage* message; (message = nextMessageOn(port_)) != task->job;) {
      putAside_.push_back(message);
    }
    free_.push_back(task);
    return true;
  }

  // Hands the call to a free task, or to a new one; false when there is none (no task, message
  // or port could be made).
  bool startAsynchronousCall(PPCMessage* hostMessage, uintptr_t* call) {
    KeptTask* task = nullptr;
    if (!free_.empty()) {
      task = free_.back();
      free_.pop_back();
    } else if (task = startTask(); task == nullptr) {
      return false;
    }
    task->hostMessage = hostMessage;
    task->call = call;
    return PPCSendMessage(task->port, task->job, task, sizeof *task, 0);
  }

  KeptTask* startTask() {
    auto* task = new KeptTask;
    task->startup = PPCCreateMessage(port_, sizeof *task);
    task->job = PPCCreateMessage(port_, sizeof *task);
    const TagItem tags[] = {
        {PPCTASKTAG_STARTUP_MSG, reinterpret_cast<uintptr_t>(task->startup)},
        {PPCTASKTAG_STARTUP_MSGDATA, reinterpret_cast<uintptr_t>(task)},
        {PPCTASKTAG_STARTUP_MSGLENGTH, sizeof *task},
        {PPCTASKTAG_STARTUP_MSGID, 0},
        {PPCTASKTAG_MSGPORT, 1},
        {PPCTASKTAG_STACKSIZE, kAsyncStackBytes},
        {PPCTASKTAG_NAME, reinterpret_cast<uintptr_t>(TaskName)},
        {PPCTASKTAG_ENTRY, reinterpret_cast<uintptr_t>(&CallPPCAsyncTask)},
        {TAG_DONE, 0},
    };
    PPCTask* started =
        task->startup != nullptr && task->job != nullptr ? PPCCreateTask(object_, tags) : nullptr;
    // The task's port lasts until it ends, which it does only when told to.
    task->port = PPCGetTaskPort(started);
    if (task->port == nullptr) {
      PPCDeleteMessage(task->startup);
      PPCDeleteMessage(task->job);
      delete task;
      return nullptr;
    }
    kept_.emplace(task->startup, task);
    kept_.emplace(task->job, task);
    return task;
  }

  // A task that has answered its call: kept for the next, or ended.
  void taskFree(KeptTask* task, bool quit) {
    if (!quit && free_.size() < kFreeTasksKept) {
      free_.push_back(task);
    } else {
      end(task);
    }
  }

  void end(KeptTask* task) {
    task->hostMessage = nullptr;
    PPCSendMessage(task->port, task->job, task, sizeof *task, 0);
  }

  void endFreeTasks() {
    for (KeptTask* task : free_) end(task);
    free_.clear();
  }

  // A task that has ended.
  void forget(KeptTask* task) {
    kept_.erase(task->startup);
    kept_.erase(task->job);
    PPCDeleteMessage(task->startup);
    PPCDeleteMessage(task->job);
    delete task;
  }

  PPCObject* object_;
  PPCPort* port_;
  // Every kept task by its start-up and its job message; the free ones among them.
  std::unordered_map<PPCMessage*, KeptTask*> kept_;
  std::vector<KeptTask*> free_;
  std::deque<PPCMessage*> putAside_;
};

}  // namespace

uintptr_t main() {
  auto* startupData = reinterpret_cast<const uintptr_t*>(PPCGetTaskAttr(PPCTASKTAG_STARTUP_MSGDATA));
  auto* object = startupData ? reinterpret_cast<PPCObject*>(startupData[0]) : nullptr;
  auto* port = reinterpret_cast<PPCPort*>(PPCGetTaskAttr(PPCTASKTAG_MSGPORT));
  if (port != nullptr) Server(object, port).run();
  return moduleTable.mainResult;
}

// The host's message is answered as soon as the function returns, from the task: the server,
// likely asleep by then, need not wake first.
uintptr_t CallPPCAsyncTask() {
  auto* port = reinterpret_cast<PPCPort*>(PPCGetTaskAttr(PPCTASKTAG_MSGPORT));
  for (;;) {
    PPCMessage* job = nextMessageOn(port);
    const auto& task = *reinterpret_cast<const KeptTask*>(PPCGetMessageAttr(job, PPCMSGATTR_DATA));
    PPCMessage* const hostMessage = task.hostMessage;
    uintptr_t* const call = task.call;
    if (hostMessage == nullptr) return 0;
    call[kCallResult] = callFunction(call);
    // The server first, which wakes the sooner to take the host's next call; the record is not
    // read again.
    PPCReplyMessage(job);
    answer(hostMessage, kCallServed);
  }
}

}  // namespace xelk::call

// The call server: a module's task serves call messages from its port, synchronous calls in its
// own task and asynchronous calls each in a task "CallPPCAsyncTask" of their own.
#include <unordered_set>

#include "call/module_table.h"
#include "xelk/call_message.h"
#include "xelk/call_status.h"

namespace xelk::call {

extern const char TaskName[] = "CallPPCAsyncTask";

uintptr_t notBuilt(const uintptr_t*) { return 0; }

namespace {

// The start-up data of an asynchronous-call task; it comes back to the server as the data of
// the returned start-up message, its first word being the completion command.
enum BlockWord : size_t { kBlockCommand, kBlockHostMessage, kBlockCallMessage, kBlockWords };
constexpr uint32_t kBlockBytes = kBlockWords * sizeof(uintptr_t);
constexpr uintptr_t kAsyncStackBytes = 102400;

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

class Server {
 public:
  Server(PPCObject* object, PPCPort* port) : object_(object), port_(port) {}

  // Serves until quit, and after it until every running asynchronous call has been answered, so
  // that no task outlives the server with a host's call message still to write. Messages that
  // arrive after quit are answered unserved; the kernel returns those still queued at the end.
  void run() {
    bool quit = false;
    while (!quit || !pending_.empty()) {
      PPCWaitPort(port_);
      PPCMessage* message = PPCGetMessage(port_);
      if (message == nullptr) continue;
      if (pending_.count(message) != 0) {
        complete(message);
      } else if (quit) {
        answer(message, kCallServerGone);
      } else if (CallStatus status = serve(message, quit); status != kCallUnanswered) {
        answer(message, status);
      }
    }
  }

 private:
  // Serves a host's message; kCallUnanswered when its answer comes later, from its task.
  CallStatus serve(PPCMessage* message, bool& quit) {
    if (PPCGetMessageAttr(message, PPCMSGATTR_LENGTH) < sizeof(CallMessage)) return kCallRefused;
    auto* call = reinterpret_cast<uintptr_t*>(PPCGetMessageAttr(message, PPCMSGATTR_DATA));
    switch (call[kCallCommand]) {
      case kSynchronousCall:
        if (!isServed(call[kCallFunction])) break;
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
        // Not a command, or the completion command that only the server's own messages carry.
        return kCallNotProvided;
    }
    call[kCallResult] = 0;
    return kCallNotProvided;
  }

  // False when the call cannot be started (no message, block or task).
  bool startAsynchronousCall(PPCMessage* hostMessage, uintptr_t* call) {
    PPCMessage* startup = PPCCreateMessage(port_, kBlockBytes);
    auto* block = static_cast<uintptr_t*>(PPCAllocVec(kBlockBytes, 0));
    if (startup == nullptr || block == nullptr) {
      PPCDeleteMessage(startup);
      PPCFreeVec(block);
      return false;
    }
    block[kBlockCommand] = kAsynchronousCompletion;
    block[kBlockHostMessage] = reinterpret_cast<uintptr_t>(hostMessage);
    block[kBlockCallMessage] = reinterpret_cast<uintptr_t>(call);
    const TagItem tags[] = {
        {PPCTASKTAG_STARTUP_MSG, reinterpret_cast<uintptr_t>(startup)},
        {PPCTASKTAG_STARTUP_MSGDATA, reinterpret_cast<uintptr_t>(block)},
        {PPCTASKTAG_STARTUP_MSGLENGTH, kBlockBytes},
        {PPCTASKTAG_STARTUP_MSGID, 0},
        {PPCTASKTAG_MSGPORT, 1},
        {PPCTASKTAG_STACKSIZE, kAsyncStackBytes},
        {PPCTASKTAG_NAME, reinterpret_cast<uintptr_t>(TaskName)},
        {PPCTASKTAG_ENTRY, reinterpret_cast<uintptr_t>(&CallPPCAsyncTask)},
        {TAG_DONE, 0},
    };
    pending_.insert(startup);
    if (PPCCreateTask(object_, tags) == nullptr) {
      pending_.erase(startup);
      PPCDeleteMessage(startup);
      PPCFreeVec(block);
      return false;
    }
    return true;
  }

  // Forgets an asynchronous call whose task has ended; the task answered the host's message.
  void complete(PPCMessage* startup) {
    pending_.erase(startup);
    PPCFreeVec(reinterpret_cast<uintptr_t*>(PPCGetMessageAttr(startup, PPCMSGATTR_DATA)));
    PPCDeleteMessage(startup);
  }

  PPCObject* object_;
  PPCPort* port_;
  std::unordered_set<PPCMessage*> pending_;  // start-up messages of running asynchronous calls
};

}  // namespace

uintptr_t main() {
  auto* startupData = reinterpret_cast<const uintptr_t*>(PPCGetTaskAttr(PPCTASKTAG_STARTUP_MSGDATA));
  auto* object = startupData ? reinterpret_cast<PPCObject*>(startupData[0]) : nullptr;
  auto* port = reinterpret_cast<PPCPort*>(PPCGetTaskAttr(PPCTASKTAG_MSGPORT));
  if (port != nullptr) Server(object, port).run();
  return moduleTable.mainResult;
}

// The host's message is answered as soon as the function returns, from the call's own task: the
// server, likely asleep by then, need not wake first. It still waits for the task's end.
uintptr_t CallPPCAsyncTask() {
  auto* block = reinterpret_cast<const uintptr_t*>(PPCGetTaskAttr(PPCTASKTAG_STARTUP_MSGDATA));
  auto* call = reinterpret_cast<uintptr_t*>(block[kBlockCallMessage]);
  const uintptr_t result = call[kCallResult] = callFunction(call);
  answer(reinterpret_cast<PPCMessage*>(block[kBlockHostMessage]), kCallServed);
  return result;
}

}  // namespace xelk::call

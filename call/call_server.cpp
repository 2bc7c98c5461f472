// The call server: a module's task serves call messages from its port, synchronous calls in its
// own task and asynchronous calls each in a task "CallPPCAsyncTask" of their own.
#include <unordered_set>

#include "call/module_table.h"
#include "xelk/call_message.h"

namespace xelk::call {

extern const char TaskName[] = "CallPPCAsyncTask";

uintptr_t notBuilt(const uintptr_t*) { return 0; }

namespace {

// The start-up data of an asynchronous-call task; it comes back to the server as the data of
// the returned start-up message, its first word being the completion command.
enum BlockWord : size_t { kBlockCommand, kBlockHostMessage, kBlockCallMessage, kBlockWords };
constexpr uint32_t kBlockBytes = kBlockWords * sizeof(uintptr_t);
constexpr uintptr_t kAsyncStackBytes = 102400;

bool isServed(uintptr_t index) {
  return index < moduleTable.count && moduleTable.functions[index] != &notBuilt;
}

uintptr_t callFunction(uintptr_t* call) {
  return moduleTable.functions[call[kCallFunction]](call + kCallArguments);
}

class Server {
 public:
  Server(PPCObject* object, PPCPort* port) : object_(object), port_(port) {}

  void run() {
    bool quit = false;
    while (!quit) {
      PPCWaitPort(port_);
      PPCMessage* message = PPCGetMessage(port_);
      if (message == nullptr) continue;
      auto* call = reinterpret_cast<uintptr_t*>(PPCGetMessageAttr(message, PPCMSGATTR_DATA));
      bool reply = true;
      if (call != nullptr) {
        switch (call[kCallCommand]) {
          case kSynchronousCall:
            call[kCallResult] = isServed(call[kCallFunction]) ? callFunction(call) : 0;
            break;
          case kAsynchronousCall:
            reply = !startAsynchronousCall(message, call);
            if (reply) call[kCallResult] = 0;
            break;
          case kAsynchronousCompletion:
            // Only the server's own start-up messages complete a call; a host message with this
            // command is answered like any unknown command.
            reply = !complete(message, call);
            break;
          case kQuit:
            quit = true;
            break;
          default:
            break;
        }
      }
      if (reply) {
        PPCCacheFlushAll();
        PPCReplyMessage(message);
      }
    }
  }

 private:
  // False when the call cannot be started (unknown index, no message, block or task): the host
  // message is then answered at once.
  bool startAsynchronousCall(PPCMessage* hostMessage, uintptr_t* call) {
    if (!isServed(call[kCallFunction])) return false;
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

  bool complete(PPCMessage* startup, uintptr_t* block) {
    if (pending_.erase(startup) == 0) return false;
    PPCCacheFlushAll();
    PPCReplyMessage(reinterpret_cast<PPCMessage*>(block[kBlockHostMessage]));
    PPCFreeVec(block);
    PPCDeleteMessage(startup);
    return true;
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

uintptr_t CallPPCAsyncTask() {
  auto* block = reinterpret_cast<const uintptr_t*>(PPCGetTaskAttr(PPCTASKTAG_STARTUP_MSGDATA));
  auto* call = reinterpret_cast<uintptr_t*>(block[kBlockCallMessage]);
  return call[kCallResult] = callFunction(call);
}

}  // namespace xelk::call

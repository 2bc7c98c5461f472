// One host thread's side of the call protocol: call messages sent to a module's server port,
// answers collected on a reply port of the channel's own, in whatever order they come.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_set>

#include "xelk/call_message.h"
#include "xelk/ppc.h"

namespace xelk {

class CallChannel;

// A call message and the kernel message that carries it. It may be sent again once answered.
class Call {
 public:
  Call(uint32_t function, std::initializer_list<uintptr_t> arguments);
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  CallMessage words{};
  uintptr_t result() const { return words[kCallResult]; }

 private:
  friend class CallChannel;
  PPCMessage* message_ = nullptr;
};

class CallChannel {
 public:
  explicit CallChannel(PPCPort* serverPort);
  ~CallChannel();
  CallChannel(const CallChannel&) = delete;
  CallChannel& operator=(const CallChannel&) = delete;

  // Sends the call with the given command (synchronous, asynchronous or any other word).
  // False when the kernel refuses it (the call is still travelling, or the server is gone).
  bool send(Call& call, uintptr_t command);
  // Waits until this call has been answered; the timed form returns false when it was not
  // answered in time. Answers to other calls that arrive meanwhile are kept for them.
  void wait(Call& call);
  bool waitFor(Call& call, uint32_t milliseconds);

  // A synchronous call: sends, waits, returns the result word.
  uintptr_t call(uint32_t function, std::initializer_list<uintptr_t> arguments = {});

  PPCPort* replyPort() const { return replies_; }

 private:
  bool collect(Call& call, uint32_t milliseconds, bool forever);

  PPCPort* server_;
  PPCPort* replies_;
  std::unordered_set<PPCMessage*> answered_;
};

}  // namespace xelk

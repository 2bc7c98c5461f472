// One host thread's side of the call protocol: call messages sent to a module's server port,
// answers collected on a reply port of the channel's own, in whatever order they come.
//
// Which calls may overlap. A server runs synchronous calls one at a time, in its own task or in
// a free one of those it keeps; each asynchronous call runs in a task of its own, beside the
// server and the other asynchronous calls. The kernel and the server are safe under any overlap; the module's functions are not
// guarded. The engine's render state and module-wide tables (colour model, pixel size, the
// precalculated tables, glow) and the video module's decoder exist once per module: a host keeps
// at most one call outstanding that sets or uses them (transform, clear, render, face drawing,
// table set-up, decoding), and never overlaps two calls that use the same scene, view, map,
// palette or table. Other calls, on disjoint objects, may overlap freely.
// Enforced here: a Call is outstanding at most once (a second send is refused), a Call and a
// channel wait for their outstanding answers before they go, and every message sent is answered
// once, with a status beside the result (xelk/call_status.h), even when the server has quit.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <unordered_map>

#include "xelk/call_message.h"
#include "xelk/call_status.h"
#include "xelk/ppc.h"

namespace xelk {

class CallChannel;

// A call message and the kernel message that carries it. It may be sent again once answered.
class Call {
 public:
  Call(uint32_t function, std::initializer_list<uintptr_t> arguments);
  // Waits for the answer first while the call is outstanding: its task still writes the result.
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  CallMessage words{};
  uintptr_t result() const { return words[kCallResult]; }
  // What the last answer said; kCallUnanswered while outstanding.
  CallStatus status() const { return status_; }
  bool outstanding() const { return channel_ != nullptr; }

 private:
  friend class CallChannel;
  PPCMessage* message_ = nullptr;
  PPCPort* replyPort_ = nullptr;     // where message_ comes back
  CallChannel* channel_ = nullptr;   // the channel it was sent through, until answered
  CallStatus status_ = kCallUnanswered;
};

class CallChannel {
 public:
  explicit CallChannel(PPCPort* serverPort);
  // Waits for the answers to every call still outstanding on it.
  ~CallChannel();
  CallChannel(const CallChannel&) = delete;
  CallChannel& operator=(const CallChannel&) = delete;

  // Sends the call with the given command (synchronous, asynchronous or any other word).
  // False when the call is still outstanding (nothing is sent), or when the server is gone (its
  // status says so).
  bool send(Call& call, uintptr_t command);
  // Waits until this call has been answered; the timed form returns false when it was not
  // answered in time. Answers to other calls that arrive meanwhile are kept for them. A call
  // that is not outstanding counts as answered.
  void wait(Call& call);
  bool waitFor(Call& call, uint32_t milliseconds);

  // A synchronous call: sends, waits, returns the result word (0 when the call was not served)
  // and, when asked, the status.
  uintptr_t call(uint32_t function, std::initializer_list<uintptr_t> arguments = {},
                 CallStatus* status = nullptr);

  PPCPort* replyPort() const { return replies_; }

 private:
  bool collect(Call& call, uint32_t milliseconds, bool forever);
  void takeAnswers();

  PPCPort* server_;
  PPCPort* replies_;
  std::unordered_map<PPCMessage*, Call*> outstanding_;
};

}  // namespace xelk

// An asynchronous call on its way: sent when made, its result read through the called
// function's own result type once the answer has come.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "xelk/call_channel.h"
#include "xelk/call_words.h"

namespace xelk {

template <typename R>
class PendingCall {
 public:
  PendingCall(CallChannel& channel, uint32_t function, std::initializer_list<uintptr_t> arguments)
      : channel_(channel), call_(function, arguments), sent_(channel.send(call_, kAsynchronousCall)) {}
  // An unanswered call is waited for when it goes (its task still writes the result).

  // False when the call could not be sent; status() says why.
  bool sent() const { return sent_; }

  // Waits for the answer and gives the result (a call that was not served gives the result of 0).
  R wait() {
    channel_.wait(call_);
    return result();
  }
  // True once answered; false when no answer came within `milliseconds`.
  bool waitFor(uint32_t milliseconds) { return channel_.waitFor(call_, milliseconds); }
  R result() const { return fromWord<R>(call_.result()); }
  // What the answer said: served, not provided, not started, server gone; unanswered until then.
  CallStatus status() const { return call_.status(); }

 private:
  CallChannel& channel_;
  Call call_;
  bool sent_;
};

}  // namespace xelk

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
  // The call's message may not go while the server holds it: an unanswered call is waited for
  // (so a host must not quit the module while one of its pending calls is unanswered).
  ~PendingCall() {
    if (sent_ && !answered_) channel_.wait(call_);
  }
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  // False when the kernel refused the call (the server is gone); such a call is never answered.
  bool sent() const { return sent_; }

  // Waits for the answer and gives the result (a call that was not sent gives the result of 0).
  R wait() {
    if (sent_ && !answered_) {
      channel_.wait(call_);
      answered_ = true;
    }
    return result();
  }
  // True once answered; false when no answer came within `milliseconds`.
  bool waitFor(uint32_t milliseconds) {
    if (sent_ && !answered_) answered_ = channel_.waitFor(call_, milliseconds);
    return answered_;
  }
  R result() const { return fromWord<R>(call_.result()); }

 private:
  CallChannel& channel_;
  Call call_;
  bool sent_;
  bool answered_ = false;
};

}  // namespace xelk

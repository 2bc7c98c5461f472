/*
 * Sends calls to a server's port and pairs the replies with the calls that caused them. send posts
 * a call's words and files its message in outstanding_; takeAnswers empties the reply port, stores
 * each answer's status in its Call and clears that Call's channel_. The waiting methods and both
 * destructors rely on takeAnswers, so waiting for one call may settle others too.
 */
#include "xelk/call_channel.h"

#include <algorithm>
#include <chrono>

namespace xelk {

Call::Call(uint32_t function, std::initializer_list<uintptr_t> arguments) {
  words[kCallFunction] = function;
  std::copy_n(arguments.begin(), std::min(arguments.size(), kCallArgumentCount),
              words.begin() + kCallArguments);
}

Call::~Call() {
  if (channel_ != nullptr) channel_->wait(*this);
  PPCDeleteMessage(message_);
}

CallChannel::CallChannel(PPCPort* serverPort) : server_(serverPort), replies_(PPCCreatePort()) {}

// Draining also clears channel_ in each Call still pending, so a Call that outlives the channel
// does not wait on it when destroyed.
CallChannel::~CallChannel() {
  // Every message sent comes back (the kernel returns those a quitting server left queued).
  while (!outstanding_.empty()) {
    PPCWaitPort(replies_);
    takeAnswers();
  }
  PPCDeletePort(replies_);
}

bool CallChannel::send(Call& call, uintptr_t command) {
  if (call.outstanding()) return false;
  // A message belongs to the reply port it was created with: a Call reused on the same channel
  // keeps its message, one moved to another channel gets a new one.
  if (call.replyPort_ != replies_) {
    PPCDeleteMessage(call.message_);
    call.message_ = PPCCreateMessage(replies_, sizeof call.words);
    call.replyPort_ = replies_;
  }
  call.words[kCallCommand] = command;
  call.status_ = kCallUnanswered;
  if (!PPCSendMessage(server_, call.message_, call.words.data(), sizeof call.words, 0)) {
    call.status_ = kCallServerGone;
    return false;
  }
  call.channel_ = this;
  outstanding_.emplace(call.message_, &call);
  return true;
}

void CallChannel::takeAnswers() {
  while (PPCMessage* message = PPCGetMessage(replies_)) {
    auto found = outstanding_.find(message);
    if (found == outstanding_.end()) continue;
    Call& call = *found->second;
    call.status_ = static_cast<CallStatus>(PPCGetMessageAttr(message, PPCMSGATTR_STATUS));
    call.channel_ = nullptr;
    outstanding_.erase(found);
  }
}

bool CallChannel::collect(Call& call, uint32_t milliseconds, bool forever) {
  if (!call.outstanding()) return true;
  // The answer comes back to the reply port of the channel that sent the call, so that channel
  // must collect it.
  if (call.channel_ != this) return call.channel_->collect(call, milliseconds, forever);
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    takeAnswers();
    if (!call.outstanding()) return true;
    if (forever) {
      PPCWaitPort(replies_);
      continue;
    }
    // The cast drops fractions: with 0.9 ms left the count is 0 and the wait ends. A limit of 0
    // therefore polls without sleeping.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !PPCWaitPortFor(replies_, static_cast<uint32_t>(left.count()))) {
      takeAnswers();
      return !call.outstanding();
    }
  }
}

void CallChannel::wait(Call& call) { collect(call, 0, true); }

bool CallChannel::waitFor(Call& call, uint32_t milliseconds) {
  return collect(call, milliseconds, false);
}

uintptr_t CallChannel::call(uint32_t function, std::initializer_list<uintptr_t> arguments,
                            CallStatus* status) {
  Call call(function, arguments);
  if (send(call, kSynchronousCall)) wait(call);
  if (status != nullptr) *status = call.status();
  // A served function may itself return 0; only the status tells that apart from a call that
  // failed.
  return call.status() == kCallServed ? call.result() : 0;
}

}  // namespace xelk

#include "xelk/call_channel.h"

#include <algorithm>
#include <chrono>

namespace xelk {

Call::Call(uint32_t function, std::initializer_list<uintptr_t> arguments) {
  words[kCallFunction] = function;
  std::copy_n(arguments.begin(), std::min(arguments.size(), kCallArgumentCount),
              words.begin() + kCallArguments);
}

Call::~Call() { PPCDeleteMessage(message_); }

CallChannel::CallChannel(PPCPort* serverPort) : server_(serverPort), replies_(PPCCreatePort()) {}

CallChannel::~CallChannel() {
  // Answers that nobody collected must leave the port before it can go.
  while (PPCGetMessage(replies_) != nullptr) {
  }
  PPCDeletePort(replies_);
}

bool CallChannel::send(Call& call, uintptr_t command) {
  if (call.message_ == nullptr) call.message_ = PPCCreateMessage(replies_, sizeof call.words);
  answered_.erase(call.message_);
  call.words[kCallCommand] = command;
  return PPCSendMessage(server_, call.message_, call.words.data(), sizeof call.words, 0);
}

bool CallChannel::collect(Call& call, uint32_t milliseconds, bool forever) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    while (PPCMessage* message = PPCGetMessage(replies_)) answered_.insert(message);
    if (answered_.erase(call.message_) != 0) return true;
    if (forever) {
      PPCWaitPort(replies_);
      continue;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !PPCWaitPortFor(replies_, static_cast<uint32_t>(left.count()))) {
      while (PPCMessage* message = PPCGetMessage(replies_)) answered_.insert(message);
      return answered_.erase(call.message_) != 0;
    }
  }
}

void CallChannel::wait(Call& call) { collect(call, 0, true); }

bool CallChannel::waitFor(Call& call, uint32_t milliseconds) {
  return collect(call, milliseconds, false);
}

uintptr_t CallChannel::call(uint32_t function, std::initializer_list<uintptr_t> arguments) {
  Call call(function, arguments);
  if (!send(call, kSynchronousCall)) return 0;
  wait(call);
  return call.result();
}

}  // namespace xelk

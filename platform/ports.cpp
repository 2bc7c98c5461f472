// Message ports and messages.
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/kernel.h"

namespace xelk::kernel {

// Constructed on first use, so it also works during the static initialization of other sources.
std::mutex& lock() {
  static std::mutex kernelLock;
  return kernelLock;
}

namespace {
std::unordered_map<PPCPort*, uint64_t>& livePorts() {
  static std::unordered_map<PPCPort*, uint64_t> ports;
  return ports;
}
// Starts at 1, so the default replySerial of 0 matches no port.
uint64_t nextSerial = 1;
}  // namespace

PPCPort* createPort() {
  auto* port = new PPCPort;
  port->serial = nextSerial++;
  livePorts().emplace(port, port->serial);
  return port;
}

void destroyPort(PPCPort* port) {
  // Erased before the queue is returned: a message whose reply port is this one then finds it dead
  // and is not appended to the queue being walked.
  livePorts().erase(port);
  for (PPCMessage* message : port->queue) {
    message->queuedOn = nullptr;
    message->status = PPCMSGSTATUS_UNDELIVERED;
    if (isLive(message->replyPort, message->replySerial)) enqueue(message->replyPort, message);
  }
  delete port;
}

// The serial tells apart two ports that had the same address in turn: a message made for serial 3
// does not reach a later port with serial 8.
bool isLive(PPCPort* port, uint64_t serial) {
  auto found = livePorts().find(port);
  return found != livePorts().end() && found->second == serial;
}

bool isLive(PPCPort* port) { return livePorts().count(port) != 0; }

void enqueue(PPCPort* port, PPCMessage* message) {
  port->queue.push_back(message);
  message->queuedOn = port;
  // Every waiter wakes for a single message, so one of them may find the queue already empty
  // again.
  for (PPCTask* waiter : port->waiters) waiter->wake.notify_all();
}

namespace {

using Clock = std::chrono::steady_clock;

// How long a task waiting on a port polls it before it sleeps: the answer to a short call, and
// the next call of a host that sends its calls one after the other, come within this, sooner
// than a sleeping thread is woken.
constexpr std::chrono::microseconds kPollTime{50};

// Returns true with the message still queued; taking it is left to PPCGetMessage. A port that is
// not live, or a deadline passed without a message, gives false.
bool waitPort(PPCPort* port, std::optional<Clock::time_point> deadline) {
  PPCTask& self = currentTask();
  std::unique_lock held(lock());
  if (!isLive(port)) return false;
  port->waiters.push_back(&self);
  bool ready = false;
  const Clock::time_point pollUntil = Clock::now() + kPollTime;
  for (;;) {
    // Served before the queue is looked at, because the lock is dropped around each routine and a
    // message may arrive meanwhile.
    if (self.isHost()) serveHostCalls(self, held);
    if (!port->queue.empty()) {
      ready = true;
      break;
    }
    // The port cannot go while this task is among its waiters.
    if (const Clock::time_point now = Clock::now();
        now < pollUntil && (!deadline || now < *deadline)) {
      // Senders need the lock to enqueue, so it is let go between polls.
      held.unlock();
      std::this_thread::yield();
      held.lock();
      continue;
    }
    // The lock is held from the queue check until the wait begins, so no notification falls
    // between them. A spurious wake just goes round the loop, and a timeout ends it only when
    // neither a message nor a host call came in with it.
    if (!deadline) {
      self.wake.wait(held);
    } else if (self.wake.wait_until(held, *deadline) == std::cv_status::timeout &&
               port->queue.empty() && self.hostCalls.empty()) {
      break;
    }
  }
  port->waiters.erase(std::find(port->waiters.begin(), port->waiters.end(), &self));
  return ready;
}

}  // namespace
}  // namespace xelk::kernel

using xelk::kernel::lock;

extern "C" {

PPCPort* PPCCreatePort(void) {
  std::lock_guard held(lock());
  return xelk::kernel::createPort();
}

bool PPCDeletePort(PPCPort* port) {
  std::lock_guard held(lock());
  // A port with queued messages or waiting tasks is refused, and the caller has to drain it first.
  if (!xelk::kernel::isLive(port) || !port->queue.empty() || !port->waiters.empty()) return false;
  xelk::kernel::destroyPort(port);
  return true;
}

PPCMessage* PPCCreateMessage(PPCPort* replyPort, uint32_t length) {
  auto* message = new PPCMessage;
  message->replyPort = replyPort;
  message->length = length;
  std::lock_guard held(lock());
  // Without a live reply port the serial stays 0, and PPCReplyMessage later drops the reply.
  if (replyPort != nullptr && xelk::kernel::isLive(replyPort)) message->replySerial = replyPort->serial;
  return message;
}

void PPCDeleteMessage(PPCMessage* message) {
  if (message == nullptr) return;
  {
    std::lock_guard held(lock());
    // Unlinks the message first, or the port would keep a pointer to freed memory.
    if (PPCPort* port = message->queuedOn) {
      port->queue.erase(std::find(port->queue.begin(), port->queue.end(), message));
    }
  }
  delete message;
}

bool PPCSendMessage(PPCPort* port, PPCMessage* message, void* data, uint32_t length, uint32_t id) {
  if (message == nullptr || data == nullptr) return false;
  std::lock_guard held(lock());
  if (!xelk::kernel::isLive(port) || message->queuedOn != nullptr) return false;
  // Only the pointer is stored, so the sender's data must stay valid while the receiver uses it.
  message->data = data;
  message->length = length;
  message->id = id;
  message->status = 0;
  xelk::kernel::enqueue(port, message);
  return true;
}

void PPCReplyMessage(PPCMessage* message) {
  if (message == nullptr) return;
  std::lock_guard held(lock());
  // A message still on a queue has to be taken off before it can be replied to. The reply is the
  // same message, carrying whatever status was set.
  if (message->queuedOn != nullptr ||
      !xelk::kernel::isLive(message->replyPort, message->replySerial)) {
    return;
  }
  xelk::kernel::enqueue(message->replyPort, message);
}

uintptr_t PPCGetMessageAttr(PPCMessage* message, uint32_t attribute) {
  if (message == nullptr) return 0;
  std::lock_guard held(lock());
  switch (attribute) {
    case PPCMSGATTR_DATA:
      return reinterpret_cast<uintptr_t>(message->data);
    case PPCMSGATTR_LENGTH:
      return message->length;
    case PPCMSGATTR_STATUS:
      return message->status;
    default:
      return 0;
  }
}

bool PPCSetMessageAttr(PPCMessage* message, uint32_t attribute, uintptr_t value) {
  if (message == nullptr || attribute != PPCMSGATTR_STATUS) return false;
  std::lock_guard held(lock());
  message->status = value;
  return true;
}

void PPCWaitPort(PPCPort* port) { xelk::kernel::waitPort(port, std::nullopt); }

// With 0 milliseconds the deadline has passed on entry, so polling is skipped.
bool PPCWaitPortFor(PPCPort* port, uint32_t milliseconds) {
  return xelk::kernel::waitPort(
      port, xelk::kernel::Clock::now() + std::chrono::milliseconds(milliseconds));
}

// Does not wait: null means an empty queue or a port that is not live.
PPCMessage* PPCGetMessage(PPCPort* port) {
  std::lock_guard held(lock());
  if (!xelk::kernel::isLive(port) || port->queue.empty()) return nullptr;
  PPCMessage* message = port->queue.front();
  port->queue.pop_front();
  message->queuedOn = nullptr;
  return message;
}

}  // extern "C"

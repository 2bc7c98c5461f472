// Host routines: a module task posts a routine to its host and sleeps; the host runs it on its
// own thread the next time it waits on a port (a window's drawing must run there).
#include "platform/kernel.h"

namespace xelk::kernel {

void serveHostCalls(PPCTask& host, std::unique_lock<std::mutex>& held) {
  while (!host.hostCalls.empty()) {
    HostCall* call = host.hostCalls.front();
    host.hostCalls.pop_front();
    held.unlock();
    uintptr_t result = call->routine(call->argument);
    held.lock();
    call->result = result;
    call->done = true;
    call->caller->wake.notify_all();
  }
}

}  // namespace xelk::kernel

using namespace xelk::kernel;

extern "C" uintptr_t PPCCallM68k(PPCHostRoutine routine, uintptr_t argument) {
  if (routine == nullptr) return 0;
  PPCTask& self = currentTask();
  if (self.isHost()) return routine(argument);
  std::unique_lock held(lock());
  PPCTask& host = *self.host;
  if (!host.alive) return 0;
  HostCall call{routine, argument, &self};
  host.hostCalls.push_back(&call);
  host.wake.notify_all();
  self.wake.wait(held, [&] { return call.done; });
  return call.result;
}

#include "pipeline/render_threads.h"

#include <algorithm>

#include "xelk/render.h"

// Never destroyed: the server stops the workers when it ends, and a process that ends with
// workers left (a host that calls the engine directly) ends them with itself. A destructor
// would run at exit, which may race with the module being unloaded by another thread.
BandWorkers& renderWorkers() {
  static auto* const workers = new BandWorkers;
  return *workers;
}

uint32_t XELK_SetRenderThreads(uint32_t threads) {
  return renderWorkers().resize(std::clamp<uint32_t>(threads, 1, XELK_MaxRenderThreads));
}

#include "pipeline/render_threads.h"

#include <algorithm>

#include "xelk/render.h"

BandWorkers& renderWorkers() {
  static BandWorkers workers;
  return workers;
}

uint32_t XELK_SetRenderThreads(uint32_t threads) {
  return renderWorkers().resize(std::clamp<uint32_t>(threads, 1, XELK_MaxRenderThreads));
}

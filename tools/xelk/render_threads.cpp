/*
 * Offers the thread count as an option and passes the chosen number to the engine.
 */
#include "tools/xelk/render_threads.h"

#include <algorithm>
#include <thread>

#include "xelk/render.h"
#include "xelk/typed_call.h"

namespace xelk::tools {

void addThreadsOption(CLI::App& command, uint32_t& threads) {
  // hardware_concurrency() may return 0 when the count is unknown; the clamp turns that into 1 and
  // caps large machines at the engine's limit.
  threads = std::clamp<uint32_t>(std::thread::hardware_concurrency(), 1, XELK_MaxRenderThreads);
  command
      .add_option("--threads", threads,
                  "draw each frame with N threads, each painting a band of rows; 1 draws on the "
                  "engine's task alone (default: one for every processor)")
      ->check(CLI::Range(1u, uint32_t{XELK_MaxRenderThreads}));
}

void useRenderThreads(ModuleHost& engine, uint32_t threads) {
  XELK_CALL(engine, XELK_SetRenderThreads, threads);
}

}  // namespace xelk::tools

// Frames drawn in bands on several threads: the demo scene's whole frame (transform, clear and
// render, each a call into the module's task) in both models, on 1, 2, 4, 8 and 15 threads.
// Prints one table of median frame times and the speed-up over one thread. (The frame
// benchmark's workload on several threads is frame_bench's.)
#include <cstdio>
#include <string>
#include <vector>

#include "bench/frame_timing.h"
#include "toolkit/demo_scene.h"
#include "xelk/color_model.h"
#include "xelk/module_files.h"
#include "xelk/module_host.h"
#include "xelk/render.h"
#include "xelk/typed_call.h"

namespace {

using framebench::medianFrameMs;

constexpr uint32_t kThreadCounts[] = {1, 2, 4, 8, 15};

struct Shape {
  uint32_t width, height, cell;
};

void printHeader(const char* first) {
  std::printf("\n| %s | model | size |", first);
  for (uint32_t threads : kThreadCounts) std::printf(" %u thr ms |", threads);
  std::printf(" speed-up on 8 | on 15 |\n|---|---|---|");
  for (size_t i = 0; i < std::size(kThreadCounts) + 2; ++i) std::printf("---|");
  std::printf("\n");
}

void printRow(const std::string& name, const char* model, uint32_t width, uint32_t height,
              const std::vector<double>& ms) {
  std::printf("| %s | %s | %ux%u |", name.c_str(), model, width, height);
  for (double t : ms) std::printf(" %.3f |", t);
  std::printf(" %.2f | %.2f |\n", ms[0] / ms[3], ms[0] / ms[4]);
  std::fflush(stdout);
}

void printDemoFrames() {
  constexpr Shape kDemoSizes[] = {{640, 480, 0}, {1920, 1080, 0}};
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  printHeader("demo scene frame");
  for (const uint32_t model : {XELK_CLUT8, XELK_RGB15}) {
    for (const Shape& size : kDemoSizes) {
      xelk::tools::DemoScene demo(engine, size.width, size.height, 1, model);
      std::vector<double> ms;
      for (uint32_t threads : kThreadCounts) {
        XELK_CALL(engine, XELK_SetRenderThreads, threads);
        ms.push_back(medianFrameMs([&] { demo.render(); }));
      }
      printRow("transform + clear + render", model == XELK_CLUT8 ? "CLUT8" : "RGB15", size.width,
               size.height, ms);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // "demo", the one table, may be named.
  if (argc > 2 || (argc == 2 && std::string(argv[1]) != "demo")) {
    std::fprintf(stderr, "usage: band_bench [demo]\n");
    return 2;
  }
  printDemoFrames();
  return 0;
}

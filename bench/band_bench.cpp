// Frames drawn in bands on several threads: the frame benchmark's workload (every variant of
// ours, both cell sizes, 640 × 480 and 1920 × 1080) drawn through a banded main pass, and the
// demo scene's whole frame (transform, clear and render, each a call into the module's task)
// in both models, each on 1, 2, 4, 8 and 15 threads. Prints one table of median frame times
// and the speed-up over one thread.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/engine_frame.h"
#include "bench/frame_timing.h"
#include "bench/frame_workload.h"
#include "pipeline/banded_pass.h"
#include "pipeline/render_threads.h"
#include "toolkit/demo_scene.h"
#include "xelk/color_model.h"
#include "xelk/module_files.h"
#include "xelk/module_host.h"
#include "xelk/render.h"
#include "xelk/typed_call.h"

namespace {

using namespace framebench;

constexpr uint32_t kThreadCounts[] = {1, 2, 4, 8, 15};

struct Shape {
  uint32_t width, height, cell;
};

constexpr Shape kShapes[] = {{640, 480, 32}, {640, 480, 8}, {1920, 1080, 32}, {1920, 1080, 8}};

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

void printWorkloadFrames() {
  printHeader("workload (cell px)");
  for (const OurCase& c : kOurCases) {
    for (const Shape& shape : kShapes) {
      EngineFrame frame(makeWorkload(shape.width, shape.height, shape.cell), c.model, c.variant);
      std::vector<double> ms;
      for (uint32_t threads : kThreadCounts) {
        renderWorkers().resize(threads);
        ms.push_back(medianFrameMs([&] {
          BandedPass pass(static_cast<int32_t>(shape.height));
          frame.draw();
          pass.draw();
        }));
      }
      printRow(variantName(c.variant) + " (" + std::to_string(shape.cell) + ")", modelName(c.model),
               shape.width, shape.height, ms);
    }
  }
  renderWorkers().resize(1);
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

// With an argument, "workload" or "demo", only that table.
int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  if (only != "demo") printWorkloadFrames();
  if (only != "workload") printDemoFrames();
  return 0;
}

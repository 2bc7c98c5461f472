// The frame benchmark: one fixed, seeded workload of screen-space triangles drawn by our CLUT8
// and RGB15 rasterizers (through XELK_RenderFace2) and by Mesa's OSMesa with llvmpipe on all
// threads, llvmpipe on one thread and softpipe, each configuration of Mesa in a child process of
// this program, with the sampling that matches ours; then whole frames of the demo scene in both
// models (ours only). Prints one table of median frame times, Mpixels/s and the ratio of
// llvmpipe's time on all threads to ours.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <GL/gl.h>

#include "bench/engine_frame.h"
#include "bench/frame_timing.h"
#include "bench/frame_workload.h"
#include "bench/mesa_frame.h"
#include "toolkit/demo_scene.h"
#include "xelk/color_model.h"
#include "xelk/module_host.h"

namespace framebench {

namespace {

struct Shape {
  uint32_t width, height, cell;
};

constexpr Shape kShapes[] = {{640, 480, 32}, {640, 480, 8}, {1920, 1080, 32}, {1920, 1080, 8}};

struct Configuration {
  const char* name;
  const char* environment;
};

constexpr Configuration kMesaConfigurations[] = {
    {"llvmpipe, all threads", "env -u LP_NUM_THREADS GALLIUM_DRIVER=llvmpipe"},
    {"llvmpipe, 1 thread", "env LP_NUM_THREADS=1 GALLIUM_DRIVER=llvmpipe"},
    {"softpipe", "env -u LP_NUM_THREADS GALLIUM_DRIVER=softpipe"},
};

using CaseKey = std::tuple<int, int>;  // Mesa: variant, shape; ours: index in kOurCases, shape

// The child's part: every case drawn by Mesa, one line each, "variant shape milliseconds".
int runMesaWorker() {
  bool named = false;
  for (Variant variant : kVariants) {
    for (int s = 0; s < int(std::size(kShapes)); ++s) {
      const Shape& shape = kShapes[s];
      const Workload workload = makeWorkload(shape.width, shape.height, shape.cell);
      MesaFrame frame(workload, variant);
      if (!named) {
        std::printf("renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        named = true;
      }
      std::printf("%d %d %.4f\n", int(variant), s, medianFrameMs([&] { frame.draw(); }));
      std::fflush(stdout);
    }
  }
  return 0;
}

struct MesaResults {
  std::string renderer;
  std::map<CaseKey, double> ms;
};

MesaResults runMesaChild(const Configuration& configuration) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  MesaResults results;
  if (length <= 0) return results;
  self[length] = 0;
  const std::string command = std::string(configuration.environment) + " '" + self + "' --mesa-worker";
  std::FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return results;
  char line[512];
  while (std::fgets(line, sizeof line, child) != nullptr) {
    int variant = 0, shape = 0;
    double ms = 0;
    if (std::strncmp(line, "renderer ", 9) == 0) {
      results.renderer = std::string(line + 9, std::strcspn(line + 9, "\n"));
    } else if (std::sscanf(line, "%d %d %lf", &variant, &shape, &ms) == 3) {
      results.ms[{variant, shape}] = ms;
    }
  }
  pclose(child);
  return results;
}

std::string cell(const std::map<CaseKey, double>& ms, CaseKey key) {
  const auto found = ms.find(key);
  if (found == ms.end()) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", found->second);
  return text;
}

double mpixels(uint64_t pixels, double ms) { return double(pixels) / (ms * 1000.0); }

// The demo scene's whole frame: transform, clear and render, each a call into the module's task.
void printDemoFrames() {
  constexpr Shape kDemoSizes[] = {{320, 200, 0}, {640, 480, 0}, {1920, 1080, 0}};
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  std::printf("\n| demo scene frame | model | size | ours ms | ours Mpx/s |\n|---|---|---|---|---|\n");
  for (const Model model : {Model::CLUT8, Model::RGB15}) {
    for (const Shape& size : kDemoSizes) {
      xelk::tools::DemoScene demo(engine, size.width, size.height, 1,
                                  model == Model::CLUT8 ? XELK_CLUT8 : XELK_RGB15);
      const double ms = medianFrameMs([&] { demo.render(); });
      std::printf("| transform + clear + render | %s | %ux%u | %.3f | %.0f |\n", modelName(model),
                  size.width, size.height, ms, mpixels(uint64_t(size.width) * size.height, ms));
    }
  }
}

}  // namespace

int runBenchmark() {
  std::map<CaseKey, double> ours;
  size_t uncovered = 0;
  for (int c = 0; c < int(std::size(kOurCases)); ++c) {
    for (int s = 0; s < int(std::size(kShapes)); ++s) {
      const Shape& shape = kShapes[s];
      EngineFrame frame(makeWorkload(shape.width, shape.height, shape.cell), kOurCases[c].model,
                        kOurCases[c].variant);
      uncovered = std::max(uncovered, frame.uncoveredPixels());
      ours[{c, s}] = medianFrameMs([&] { frame.draw(); });
    }
  }
  std::vector<MesaResults> mesa;
  for (const Configuration& configuration : kMesaConfigurations) mesa.push_back(runMesaChild(configuration));

  std::printf("Median ms per frame (3 layers tiling the view), Mpixels/s of ours; Mesa by OSMesa.\n");
  std::printf("Ours leaves at most %zu pixels of a view unwritten in one frame.\n", uncovered);
  for (size_t m = 0; m < mesa.size(); ++m) {
    std::printf("Mesa %s: %s\n", kMesaConfigurations[m].name,
                mesa[m].renderer.empty() ? "did not run" : mesa[m].renderer.c_str());
  }
  std::printf("\n| model | variant | size | cell | triangles | ours ms | ours Mpx/s |");
  for (const Configuration& configuration : kMesaConfigurations) std::printf(" %s ms |", configuration.name);
  std::printf(" llvmpipe all threads / ours |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (int c = 0; c < int(std::size(kOurCases)); ++c) {
    const Variant variant = kOurCases[c].variant;
    for (int s = 0; s < int(std::size(kShapes)); ++s) {
      const Shape& shape = kShapes[s];
      const Workload workload = makeWorkload(shape.width, shape.height, shape.cell);
      const double ms = ours[{c, s}];
      const CaseKey mesaKey{int(variant), s};
      std::printf("| %s | %s | %ux%u | %u px | %zu | %.3f | %.0f |", modelName(kOurCases[c].model),
                  variantName(variant).c_str(), shape.width, shape.height, shape.cell,
                  workload.triangleCount(), ms, mpixels(workload.trianglePixels(), ms));
      for (const MesaResults& results : mesa) std::printf(" %s |", cell(results.ms, mesaKey).c_str());
      const auto llvmpipe = mesa[0].ms.find(mesaKey);
      if (llvmpipe != mesa[0].ms.end()) {
        std::printf(" %.2f |\n", llvmpipe->second / ms);
      } else {
        std::printf(" n/a |\n");
      }
    }
  }
  printDemoFrames();
  return 0;
}

}  // namespace framebench

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--mesa-worker") == 0) return framebench::runMesaWorker();
  return framebench::runBenchmark();
}

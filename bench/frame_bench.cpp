// The frame benchmark: one fixed, seeded workload of screen-space triangles drawn by our CLUT8
// and RGB15 rasterizers (through XELK_RenderFace2), by a plain scalar scanline rasterizer (the
// 8-bit rows) and by Mesa's llvmpipe through OSMesa on each thread count asked for, each in a
// child process drawing in lockstep with this one; the sides draw in turn, frame by frame. Then
// whole frames of the demo scene in both models (ours only). Prints the pixels each side writes
// beside the nominal count, median frame times and their ratios.
//
//   frame_bench [--threads 1,2,4,8,15]
//
// --threads lists llvmpipe's thread counts (0 alone: no Mesa); ours draws on one thread
// whatever the count (the engine takes no thread count yet), so every ratio compares our
// one-thread figure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/engine_frame.h"
#include "bench/frame_timing.h"
#include "bench/frame_workload.h"
#include "bench/mesa_worker.h"
#include "bench/scalar_frame.h"
#include "toolkit/demo_scene.h"
#include "xelk/color_model.h"
#include "xelk/module_host.h"

namespace framebench {

namespace {

struct Shape {
  uint32_t width, height, cell;
};

constexpr Shape kShapes[] = {{640, 480, 32}, {640, 480, 8}, {1920, 1080, 32}, {1920, 1080, 8}};

// Short runs: every case is a few frames of every side, so the whole benchmark takes minutes.
constexpr TimingPlan kCasePlan{2, 5, 15, 1.0};

struct Row {
  OurCase which;
  Shape shape;
  size_t triangles = 0;
  uint64_t nominal = 0, oursWritten = 0, scalarWritten = 0, mesaWritten = 0;
  double ours = 0;
  std::optional<double> scalar{};
  std::vector<std::optional<double>> mesa{};  // per thread count
  std::string mesaTarget{};
};

std::string loadAverage() {
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  char text[64] = "?";
  if (f != nullptr) {
    if (std::fgets(text, sizeof text, f) == nullptr) text[0] = 0;
    std::fclose(f);
  }
  return std::string(text, std::strcspn(text, " \n"));
}

Row measure(const OurCase& which, const Shape& shape,
            std::vector<std::unique_ptr<MesaWorker>>& workers) {
  const Workload workload = makeWorkload(shape.width, shape.height, shape.cell);
  Row row{which, shape};
  row.triangles = workload.triangleCount();
  row.nominal = workload.trianglePixels();
  EngineFrame ours(workload, which.model, which.variant);
  std::optional<ScalarFrame> scalar;
  if (which.model == Model::CLUT8 && scalarEffect(which.variant)) {
    scalar.emplace(workload, *scalarEffect(which.variant));
  }

  std::vector<std::function<double()>> sides{[&] { return timedMs([&] { ours.draw(); }); }};
  if (scalar) sides.push_back([&] { return timedMs([&] { scalar->draw(); }); });
  std::vector<MesaWorker*> loaded;
  for (auto& worker : workers) {
    if (worker->load(which.model, which.variant, shape.width, shape.height, shape.cell)) {
      loaded.push_back(worker.get());
      sides.push_back([w = worker.get()] { return w->drawMs(); });
      row.mesaTarget = worker->target();
    }
  }
  row.oursWritten = ours.writtenPixels();
  if (scalar) row.scalarWritten = scalar->writtenPixels();
  if (!loaded.empty()) row.mesaWritten = loaded.front()->writtenPixels();

  const std::vector<double> medians = interleavedMedianMs(sides, kCasePlan);
  size_t next = 0;
  row.ours = medians[next++];
  if (scalar) row.scalar = medians[next++];
  for (auto& worker : workers) {
    const bool drew = std::find(loaded.begin(), loaded.end(), worker.get()) != loaded.end();
    row.mesa.push_back(drew ? std::optional<double>(medians[next++]) : std::nullopt);
  }
  return row;
}

std::string shapeText(const Shape& s) {
  char text[48];
  std::snprintf(text, sizeof text, "%ux%u | %u px", s.width, s.height, s.cell);
  return text;
}

void printScalarTable(const std::vector<Row>& rows) {
  std::printf(
      "\n| model | variant | size | cell | triangles | nominal px | ours px | scalar px |"
      " llvmpipe px | ours ms | scalar ms | ours / scalar reference |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %zu | %llu | %llu | ", modelName(r.which.model),
                variantName(r.which.variant).c_str(), shapeText(r.shape).c_str(), r.triangles,
                static_cast<unsigned long long>(r.nominal),
                static_cast<unsigned long long>(r.oursWritten));
    if (r.scalar) {
      std::printf(
          "%llu | %llu | %.3f | %.3f | %.2f |\n", static_cast<unsigned long long>(r.scalarWritten),
          static_cast<unsigned long long>(r.mesaWritten), r.ours, *r.scalar, *r.scalar / r.ours);
    } else {
      std::printf("n/a | %llu | %.3f | n/a | n/a |\n",
                  static_cast<unsigned long long>(r.mesaWritten), r.ours);
    }
  }
}

// A figure of a table, or "n/a".
std::string figure(const char* format, std::optional<double> value) {
  if (!value) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

void printMesaTable(const std::vector<Row>& rows, const std::vector<int>& threads) {
  std::printf("\n| model | variant | size | cell | llvmpipe target | ours ms |");
  for (int n : threads) std::printf(" llvmpipe %d ms |", n);
  for (int n : threads) std::printf(" llvmpipe %d / ours |", n);
  std::printf("\n|---|---|---|---|---|---|");
  for (size_t i = 0; i < 2 * threads.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %s | %.3f |", modelName(r.which.model),
                variantName(r.which.variant).c_str(), shapeText(r.shape).c_str(),
                r.mesaTarget.empty() ? "n/a" : r.mesaTarget.c_str(), r.ours);
    for (const auto& ms : r.mesa) std::printf(" %s |", figure("%.3f", ms).c_str());
    for (const auto& ms : r.mesa) {
      std::printf(" %s |", figure("%.2f", ms ? std::optional(*ms / r.ours) : std::nullopt).c_str());
    }
    std::printf("\n");
  }
}

double mpixels(uint64_t pixels, double ms) { return double(pixels) / (ms * 1000.0); }

// The demo scene's whole frame: transform, clear and render, each a call into the module's task.
void printDemoFrames() {
  constexpr Shape kDemoSizes[] = {{320, 200, 0}, {640, 480, 0}, {1920, 1080, 0}};
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  std::printf(
      "\n| demo scene frame | model | size | ours ms | ours Mpx/s |\n|---|---|---|---|---|\n");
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

int runBenchmark(const std::vector<int>& threads) {
  std::vector<std::unique_ptr<MesaWorker>> workers;
  for (int n : threads) workers.push_back(std::make_unique<MesaWorker>(n));
  const std::string loadBefore = loadAverage();
  std::vector<Row> rows;
  for (const OurCase& which : kOurCases) {
    for (const Shape& shape : kShapes) {
      rows.push_back(measure(which, shape, workers));
      std::fprintf(stderr, ".");
    }
  }
  std::fprintf(stderr, "\n");
  std::printf("Median ms per frame of 3 layers tiling the view, the sides drawn in turn.\n");
  std::printf("Ours on one thread whatever the thread count.\n");
  for (const auto& worker : workers) {
    std::printf("Mesa with LP_NUM_THREADS=%d: %s\n", worker->threads(),
                worker->renderer().empty() ? "did not run" : worker->renderer().c_str());
  }
  workers.clear();
  std::printf("Load average (1 minute) before: %s, after: %s\n", loadBefore.c_str(),
              loadAverage().c_str());
  printScalarTable(rows);
  printMesaTable(rows, threads);
  printDemoFrames();
  return 0;
}

}  // namespace framebench

int main(int argc, char** argv) {
  std::vector<int> threads{1, 2, 4, 8, 15};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads.clear();
      std::stringstream list(argv[++i]);
      for (std::string n; std::getline(list, n, ',');) {
        if (std::atoi(n.c_str()) > 0) threads.push_back(std::atoi(n.c_str()));
      }
    } else {
      std::fprintf(stderr, "usage: frame_bench [--threads N,N,...]\n");
      return 2;
    }
  }
  return framebench::runBenchmark(threads);
}

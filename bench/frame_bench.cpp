// The frame benchmark: one fixed, seeded workload of screen-space triangles drawn by our CLUT8
// and RGB15 rasterizers, by a plain scalar scanline rasterizer (the 8-bit rows) and by Mesa's
// llvmpipe through OSMesa; ours and llvmpipe on each thread count asked for, each count of
// each in a child process drawing in lockstep with this one; the sides draw in turn, frame by
// frame. Then whole frames of the demo scene in both models (ours only, on one thread). Prints
// the pixels each side writes beside the nominal count, median frame times and their ratios.
//
//   frame_bench [--threads 1,2,4,8,15] [--rows TEXT]
//
// `--rows` draws only the rows whose name ("CLUT8 flat 1920x1080, 32-px cells") holds TEXT, and
// no demo frames. One thread is always among the counts: our one-thread figure is the one compared
// with the scalar reference, and the one our speed-ups are taken over. On every count our picture
// must be the one-thread picture, byte for byte; the benchmark stops at a row where it is not.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/engine_frame.h"
#include "bench/frame_timing.h"
#include "bench/frame_worker.h"
#include "bench/frame_workload.h"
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
  std::optional<double> scalar{};
  std::vector<double> ours{};                 // per thread count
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

std::string shapeText(const Shape& s) {
  char text[48];
  std::snprintf(text, sizeof text, "%ux%u | %u px", s.width, s.height, s.cell);
  return text;
}

// Ours and llvmpipe on one thread count.
struct Workers {
  std::unique_ptr<FrameWorker> ours, mesa;
};

std::string caseText(const OurCase& which, const Shape& shape) {
  char text[48];
  std::snprintf(text, sizeof text, " %ux%u, %u-px cells", shape.width, shape.height, shape.cell);
  return std::string(modelName(which.model)) + " " + variantName(which.variant) + text;
}

// Ours on every thread count must paint the picture ours paints on the first (one thread).
void checkSamePicture(const OurCase& which, const Shape& shape, std::vector<Workers>& workers) {
  const std::optional<uint64_t> one = workers.front().ours->viewChecksum();
  for (Workers& w : workers) {
    if (!one || w.ours->viewChecksum() != one) {
      throw std::runtime_error(
          "ours on " + std::to_string(w.ours->threads()) +
          " threads does not paint the one-thread picture: " + caseText(which, shape));
    }
  }
}

Row measure(const OurCase& which, const Shape& shape, std::vector<Workers>& workers) {
  const Workload workload = makeWorkload(shape.width, shape.height, shape.cell);
  Row row{which, shape};
  row.triangles = workload.triangleCount();
  row.nominal = workload.trianglePixels();
  std::optional<ScalarFrame> scalar;
  if (which.model == Model::CLUT8 && scalarEffect(which.variant)) {
    scalar.emplace(workload, *scalarEffect(which.variant));
  }

  // Each round: ours on one thread, the reference, llvmpipe on one thread, then ours and
  // llvmpipe on each further count.
  std::vector<std::function<double()>> sides;
  std::vector<FrameWorker*> loadedMesa;
  for (Workers& w : workers) {
    if (!w.ours->load(which.model, which.variant, shape.width, shape.height, shape.cell)) {
      throw std::runtime_error("ours on " + std::to_string(w.ours->threads()) +
                               " threads cannot draw " + caseText(which, shape));
    }
    sides.push_back([o = w.ours.get()] { return o->drawMs(); });
    if (&w == &workers.front() && scalar)
      sides.push_back([&] { return timedMs([&] { scalar->draw(); }); });
    if (w.mesa->load(which.model, which.variant, shape.width, shape.height, shape.cell)) {
      loadedMesa.push_back(w.mesa.get());
      sides.push_back([m = w.mesa.get()] { return m->drawMs(); });
      row.mesaTarget = w.mesa->target();
    }
  }
  row.oursWritten = workers.front().ours->writtenPixels();
  if (scalar) row.scalarWritten = scalar->writtenPixels();
  for (FrameWorker* mesa : loadedMesa) {
    const uint64_t written = mesa->writtenPixels();
    if (mesa == loadedMesa.front()) row.mesaWritten = written;
    if (written != row.mesaWritten) {
      std::fprintf(stderr, "\nllvmpipe on %d threads writes %llu pixels, on %d %llu: %s\n",
                   mesa->threads(), static_cast<unsigned long long>(written),
                   loadedMesa.front()->threads(), static_cast<unsigned long long>(row.mesaWritten),
                   caseText(which, shape).c_str());
    }
  }

  const std::vector<double> medians = interleavedMedianMs(sides, kCasePlan);
  size_t next = 0;
  for (Workers& w : workers) {
    row.ours.push_back(medians[next++]);
    if (&w == &workers.front() && scalar) row.scalar = medians[next++];
    const bool drew =
        std::find(loadedMesa.begin(), loadedMesa.end(), w.mesa.get()) != loadedMesa.end();
    row.mesa.push_back(drew ? std::optional<double>(medians[next++]) : std::nullopt);
  }
  checkSamePicture(which, shape, workers);
  return row;
}

void printScalarTable(const std::vector<Row>& rows) {
  std::printf(
      "\n| model | variant | size | cell | triangles | nominal px | ours px | scalar px |"
      " llvmpipe px | ours 1 ms | scalar ms | ours 1 / scalar reference |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    const double ours = r.ours.front();
    std::printf("| %s | %s | %s | %zu | %llu | %llu | ", modelName(r.which.model),
                variantName(r.which.variant).c_str(), shapeText(r.shape).c_str(), r.triangles,
                static_cast<unsigned long long>(r.nominal),
                static_cast<unsigned long long>(r.oursWritten));
    if (r.scalar) {
      std::printf(
          "%llu | %llu | %.3f | %.3f | %.2f |\n", static_cast<unsigned long long>(r.scalarWritten),
          static_cast<unsigned long long>(r.mesaWritten), ours, *r.scalar, *r.scalar / ours);
    } else {
      std::printf("n/a | %llu | %.3f | n/a | n/a |\n",
                  static_cast<unsigned long long>(r.mesaWritten), ours);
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

// Per thread count ours, llvmpipe and their ratio; then our speed-up over one thread.
void printThreadTable(const std::vector<Row>& rows, const std::vector<int>& threads) {
  std::printf("\n| model | variant | size | cell | llvmpipe target |");
  for (int n : threads)
    std::printf(" ours %d ms | llvmpipe %d ms | llvmpipe %d / ours %d |", n, n, n, n);
  for (size_t i = 1; i < threads.size(); ++i) std::printf(" ours 1 / ours %d |", threads[i]);
  std::printf("\n|---|---|---|---|---|");
  for (size_t i = 0; i < 4 * threads.size() - 1; ++i) std::printf("---|");
  std::printf("\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %s |", modelName(r.which.model),
                variantName(r.which.variant).c_str(), shapeText(r.shape).c_str(),
                r.mesaTarget.empty() ? "n/a" : r.mesaTarget.c_str());
    for (size_t i = 0; i < threads.size(); ++i) {
      const auto& mesa = r.mesa[i];
      std::printf(" %.3f | %s | %s |", r.ours[i], figure("%.3f", mesa).c_str(),
                  figure("%.2f", mesa ? std::optional(*mesa / r.ours[i]) : std::nullopt).c_str());
    }
    for (size_t i = 1; i < threads.size(); ++i) std::printf(" %.2f |", r.ours.front() / r.ours[i]);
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

// `threads` begins with 1; only the rows whose name holds `rows`, and the demo frames when it is
// empty.
int runBenchmark(const std::vector<int>& threads, const std::string& rows) {
  std::vector<Workers> workers;
  for (int n : threads) {
    workers.push_back({std::make_unique<FrameWorker>(Renderer::Ours, n),
                       std::make_unique<FrameWorker>(Renderer::Llvmpipe, n)});
  }
  const std::string loadBefore = loadAverage();
  std::vector<Row> measured;
  for (const OurCase& which : kOurCases) {
    for (const Shape& shape : kShapes) {
      if (caseText(which, shape).find(rows) == std::string::npos) continue;
      measured.push_back(measure(which, shape, workers));
      std::fprintf(stderr, ".");
    }
  }
  std::fprintf(stderr, "\n");
  std::printf("Median ms per frame of 3 layers tiling the view, the sides drawn in turn.\n");
  const auto described = [](const FrameWorker& worker) {
    return worker.description().empty() ? "did not run" : worker.description().c_str();
  };
  for (const Workers& w : workers) {
    std::printf("Ours asked for %d threads: %s\n", w.ours->threads(), described(*w.ours));
    std::printf("Mesa with LP_NUM_THREADS=%d: %s\n", w.mesa->threads(), described(*w.mesa));
  }
  workers.clear();
  std::printf("Load average (1 minute) before: %s, after: %s\n", loadBefore.c_str(),
              loadAverage().c_str());
  printScalarTable(measured);
  printThreadTable(measured, threads);
  if (rows.empty()) printDemoFrames();
  return 0;
}

}  // namespace framebench

int main(int argc, char** argv) {
  std::vector<int> threads{1, 2, 4, 8, 15};
  std::string rows;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      std::set<int> counts{1};
      std::stringstream list(argv[++i]);
      for (std::string n; std::getline(list, n, ',');) {
        if (std::atoi(n.c_str()) > 0) counts.insert(std::atoi(n.c_str()));
      }
      threads.assign(counts.begin(), counts.end());
    } else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
      rows = argv[++i];
    } else {
      std::fprintf(stderr, "usage: frame_bench [--threads N,N,...] [--rows TEXT]\n");
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  try {
    return framebench::runBenchmark(threads, rows);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "\nframe_bench: %s\n", e.what());
    return 1;
  }
}

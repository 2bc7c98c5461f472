// Pixel rate of every CLUT8 member on fixed sets of triangles that cover a 640 × 480 view about
// three times, for three triangle sizes, beside memset filling the same spans in the same run:
// the bound no rasterizer can beat. Prints each member's median rate as a fraction of memset's
// for the same triangles. (--benchmark_filter picks members, e.g. 'TxtFace|memset'.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "raster/core/integer_edges.h"
#include "tests/support/clut8_frame.h"
#include "tests/support/ramp_tables.h"
#include "xelk/clut8_faces.h"
#include "xelk/face_raster.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int64_t kCoverage = 3 * int64_t{kWidth} * kHeight;

struct Span {
  int32_t row, left, count;
};

// The opaque spans of a face, as the affine members walk it.
std::vector<Span> opaqueSpans(const Face& face) {
  std::vector<Span> spans;
  const SortedCorners c = sortByScreenY(face);
  const std::optional<IntegerEdges> e = integerEdges(c);
  if (!e) return spans;
  const int32_t w = middleRow(*e).w;
  if (w == 0) return spans;
  walkIntegerRows<false>(*e, w < 0, [&](int32_t y, int32_t left, int32_t right) {
    if (right >= left) spans.push_back({y, left, right - left + 1});
  });
  return spans;
}

// Triangles of about `size` pixels a side at random places and turns, until their spans cover
// the view three times over. Corners stay a pixel inside the right border, where the plain
// textured member would stop at a span ending on the border.
struct TriangleSet {
  Clut8Frame& frame;
  std::vector<std::unique_ptr<TestFace>> faces;
  std::vector<Span> spans;

  TriangleSet(Clut8Frame& frame, float size) : frame(frame) {
    std::mt19937 random{uint32_t(size)};
    const auto uniform = [&](float lo, float hi) {
      return lo + (hi - lo) * float(random() % 1000000) / 1000000.0f;
    };
    int64_t covered = 0;
    while (covered < kCoverage) {
      const float cx = uniform(size, kWidth - 2 - size), cy = uniform(size, kHeight - 1 - size);
      const float turn = uniform(0, 6.2831853f);
      std::array<Corner, 3> corners{};
      for (int i = 0; i < 3; ++i) {
        const float angle = turn + float(i) * 2.0943951f + uniform(-0.4f, 0.4f);
        const float reach = size * uniform(0.45f, 0.65f);
        Corner& k = corners[i];
        k.x = std::clamp(cx + reach * std::cos(angle), 0.0f, kWidth - 2.0f);
        k.y = std::clamp(cy + reach * std::sin(angle), 0.0f, kHeight - 1.0f);
        k.texRow = uniform(0, 255);
        k.texCol = uniform(0, 255);
        k.envRow = uniform(0, 255);
        k.envCol = uniform(0, 255);
        k.z = uniform(100, 2000);
        k.light = int32_t(uniform(20, 250));
      }
      faces.push_back(std::make_unique<TestFace>(&frame.owner(), corners));
      for (const Span& s : opaqueSpans(faces.back()->face)) {
        spans.push_back(s);
        covered += s.count;
      }
    }
  }
};

struct Family {
  std::string name;
  XELK_FaceFunc draw;
  uint32_t prsShift;
};

// Every member by name, perspective ones dividing every 8 pixels, and the plain perspective
// member once more every 16.
std::vector<Family> families() {
  std::vector<Family> list{{"XELK_CLUT8TxtFace_exp", &XELK_CLUT8TxtFace_exp, 3}};
#define XELK_BENCH_MEMBER(name) \
  list.push_back({"XELK_CLUT8" #name "Face", &XELK_CLUT8##name##Face, 3});
  XELK_CLUT8_EFFECT_FACES(XELK_BENCH_MEMBER)
#undef XELK_BENCH_MEMBER
  list.push_back({"XELK_CLUT8TxtPrsFace, n = 4", &XELK_CLUT8TxtPrsFace, 4});
  return list;
}
const std::vector<Family> kFamilies = families();
constexpr float kSizes[] = {8, 32, 128};

// The pixels a member draws of the set: each face alone on a clear buffer, every table marking.
int64_t pixelsDrawn(Clut8Frame& frame, const TriangleSet& set, XELK_FaceFunc draw) {
  std::vector<uint8_t> saved[] = {frame.texels(), frame.env(),   frame.shine(),    frame.shade(),
                                  frame.trans(),  frame.fog(),   frame.fogLevels(), frame.pixels()};
  std::vector<uint8_t>* tables[] = {&frame.texels(), &frame.env(), &frame.shine(), &frame.shade(),
                                    &frame.trans(),  &frame.fog(), &frame.fogLevels()};
  for (auto* t : tables) std::fill(t->begin(), t->end(), 1);
  const uint32_t pen = frame.owner().ColorPen;
  frame.owner().ColorPen = 1;
  std::fill(frame.pixels().begin(), frame.pixels().end(), 0);
  int64_t drawn = 0;
  for (const auto& face : set.faces) {
    draw(&face->face);
    // Only the face's bounding rows can hold its pixels.
    int32_t top = kHeight, bottom = 0;
    for (const Vertex& v : face->vertices) {
      top = std::min(top, int32_t(v.ScreenY));
      bottom = std::max(bottom, int32_t(v.ScreenY) + 1);
    }
    uint8_t* const first = frame.pixels().data() + size_t(top) * kWidth;
    uint8_t* const last = frame.pixels().data() + size_t(std::min(bottom + 1, kHeight)) * kWidth;
    drawn += std::count(first, last, 1);
    std::fill(first, last, 0);
  }
  for (size_t i = 0; i < 7; ++i) *tables[i] = saved[i];
  frame.owner().ColorPen = pen;
  frame.pixels() = saved[7];
  return drawn;
}

std::string benchmarkName(const std::string& family, float size) {
  return family + " / " + std::to_string(int(size)) + " px";
}

// Medians of the Mpix/s counter by benchmark name; then the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      auto found = run.counters.find("Mpix/s");
      if (found != run.counters.end()) rates_[run.run_name.function_name] = found->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatios() const {
    std::printf("\n%-42s %6s %10s %10s\n", "member", "size", "Mpix/s", "of memset");
    for (float size : kSizes) {
      const auto bound = rates_.find(benchmarkName("memset", size));
      if (bound == rates_.end()) continue;
      std::printf("%-42s %4d px %10.1f %10s\n", "memset of the same spans", int(size),
                  bound->second, "1.00");
      for (const Family& f : kFamilies) {
        const auto found = rates_.find(benchmarkName(f.name, size));
        if (found == rates_.end()) continue;
        std::printf("%-42s %4d px %10.1f %10.2f\n", f.name.c_str(), int(size), found->second,
                    found->second / bound->second);
      }
    }
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Tables of a brightness-ramp palette: neighbouring pixels read neighbouring entries, as with
  // the tables of a real palette (random tables would measure cache misses instead).
  Clut8Frame frame(kWidth, kHeight);
  paintRampTables(frame);
  std::vector<std::unique_ptr<TriangleSet>> sets;
  for (float size : kSizes) {
    sets.push_back(std::make_unique<TriangleSet>(frame, size));
    const TriangleSet& set = *sets.back();
    int64_t spanPixels = 0;
    for (const Span& s : set.spans) spanPixels += s.count;
    benchmark::RegisterBenchmark(benchmarkName("memset", size).c_str(),
                                 [&set, &frame, spanPixels](benchmark::State& state) {
                                   uint8_t* const buffer = frame.pixels().data();
                                   uint8_t pen = 0;
                                   for (auto _ : state) {
                                     for (const Span& s : set.spans) {
                                       std::memset(buffer + s.row * kWidth + s.left, ++pen, s.count);
                                     }
                                     benchmark::ClobberMemory();
                                   }
                                   state.counters["Mpix/s"] = benchmark::Counter(
                                       double(spanPixels) * double(state.iterations()) / 1e6,
                                       benchmark::Counter::kIsRate);
                                 })
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.1);
    for (const Family& f : kFamilies) {
      frame.owner().PrsShift = f.prsShift;
      const int64_t pixels = pixelsDrawn(frame, set, f.draw);
      benchmark::RegisterBenchmark(benchmarkName(f.name, size).c_str(),
                                   [&set, &frame, f, pixels](benchmark::State& state) {
                                     frame.owner().PrsShift = f.prsShift;
                                     for (auto _ : state) {
                                       for (const auto& face : set.faces) f.draw(&face->face);
                                       benchmark::ClobberMemory();
                                     }
                                     state.counters["Mpix/s"] = benchmark::Counter(
                                         double(pixels) * double(state.iterations()) / 1e6,
                                         benchmark::Counter::kIsRate);
                                   })
          ->Repetitions(5)
          ->ReportAggregatesOnly(true)
          ->MinTime(0.1);
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
}

// Best-pen fitting through each search structure, and the cost of building a 64 KB colour table
// with each. The fit-quality entries run once and report, as counters, how often the hash and
// the octree answer differently from the exact search over every 4th value of each gun, and the
// mean squared colour error (summed over the three guns) of each search.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/support/palette_fixture.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/memory.h"

namespace {

using xelk::test::makePalette;
using xelk::test::Rgb;
using xelk::test::Search;

// Palette 0: the scattered palette; 1: the 8 × 8 × 4 colour cube.
std::vector<Rgb> paletteColors(int64_t which) {
  return which == 0 ? xelk::test::scatteredPalette() : xelk::test::cubePalette();
}

const char* kPaletteNames[] = {"scattered", "cube"};
// Indexed by the numeric value of Search, so the order here must follow that enumeration; the
// table names likewise follow Table below.
const char* kSearchNames[] = {"exact", "hash", "octree"};
const char* kTableNames[] = {"LUTMix", "LUTShade", "transparency"};

std::string label(const char* first, const char* second) {
  return std::string(first) + " " + second;
}

void BM_FastFitBestPen(benchmark::State& state) {
  const auto palette = makePalette(paletteColors(state.range(1)), Search(state.range(0)));
  std::vector<Rgb> colors;
  uint32_t seed = 99;
  // The colours are prepared ahead so that the timed loop does not generate them. The fixed seed
  // gives each search structure the same sequence, taken from the upper three bytes of the state.
  for (int i = 0; i < 4096; ++i) {
    seed = seed * 1664525u + 1013904223u;
    colors.push_back(
        {int32_t(seed >> 24), int32_t((seed >> 16) & 0xFF), int32_t((seed >> 8) & 0xFF)});
  }
  size_t i = 0;
  for (auto _ : state) {
    // The mask works because 4096 is a power of two: after index 4095 the counter's 4096 maps back
    // to 0.
    const Rgb& c = colors[i++ & 4095];
    benchmark::DoNotOptimize(XELK_FastFitBestPen(palette.get(), c.r, c.g, c.b));
  }
  state.SetLabel(label(kSearchNames[state.range(0)], kPaletteNames[state.range(1)]));
}

// The values serve as the first benchmark argument and as the index into kTableNames.
enum Table { MixLUT, ShadeLUT, TransparencyTable };

void BM_BuildTable(benchmark::State& state) {
  const auto palette = makePalette(paletteColors(0), Search(state.range(1)));
  ObjectEntity entity{};
  entity.SurfaceFlags = SFTrn | SFTxt;
  entity.Color = 0x80336699;
  for (auto _ : state) {
    switch (state.range(0)) {
      case MixLUT:
      case ShadeLUT: {
        const TagItem tags[] = {{XELKT_LUTType, state.range(0) == MixLUT ? LUTMix : LUTShade},
                                {XELKT_LUTLevel, 0x8000},
                                {XELKT_LUTPalette, reinterpret_cast<uintptr_t>(palette.get())},
                                {TAG_DONE, 0}};
        LUT* lut = XELK_AllocLUTA(tags);
        // Uses one entry of the result, so that the table has to be there. Allocation, filling and
        // release are timed together.
        benchmark::DoNotOptimize(lut->Table[12345]);
        XELK_FreeLUTA(lut, nullptr);
        break;
      }
      case TransparencyTable:
        benchmark::DoNotOptimize(XELK_PrecalcTransLUT(&entity, palette.get())[12345]);
        break;
    }
  }
  // Released once, after the loop, whereas the LUTs above are freed in each iteration.
  XELK_free(entity.TransTable);
  state.SetLabel(label(kTableNames[state.range(0)], kSearchNames[state.range(1)]));
}

void BM_FitQuality(benchmark::State& state) {
  const std::vector<Rgb> colors = paletteColors(state.range(1));
  const auto exact = makePalette(colors, Search::Exact);
  const auto searched = makePalette(colors, Search(state.range(0)));
  double differing = 0, exactError = 0, searchedError = 0, samples = 0;
  for (auto _ : state) {
    // Steps of 4 give 64 values per gun, so one iteration takes 64 × 64 × 64 = 262144 samples.
    for (int32_t r = 0; r < 256; r += 4) {
      for (int32_t g = 0; g < 256; g += 4) {
        for (int32_t b = 0; b < 256; b += 4) {
          const Rgb c{r, g, b};
          const uint32_t best = XELK_FastFitBestPen(exact.get(), r, g, b);
          const uint32_t found = XELK_FastFitBestPen(searched.get(), r, g, b);
          // Compares pen numbers, not distances, so a different pen that lies equally close also
          // counts as differing. The mean errors show whether such differences matter.
          differing += found != best;
          // Looking pens up in this list relies on makePalette giving pen n the n-th colour.
          exactError += xelk::test::squaredDistance(colors[best], c);
          searchedError += xelk::test::squaredDistance(colors[found], c);
          samples += 1;
        }
      }
    }
  }
  // Dividing by the accumulated samples keeps the figures independent of the iteration count. 1024
  // differing pens in 262144 samples give 0.39 percent.
  state.counters["differ_pct"] = 100.0 * differing / samples;
  state.counters["mse_exact"] = exactError / samples;
  state.counters["mse_search"] = searchedError / samples;
  state.SetLabel(label(kSearchNames[state.range(0)], kPaletteNames[state.range(1)]));
}

constexpr int64_t kExact = int64_t(Search::Exact);
constexpr int64_t kHash = int64_t(Search::Hash);
constexpr int64_t kOctree = int64_t(Search::Octree);

BENCHMARK(BM_FastFitBestPen)
    ->ArgNames({"search", "palette"})
    ->ArgsProduct({{kExact, kHash, kOctree}, {0, 1}});
// Three tables times three searches give nine rows, all on the scattered palette.
BENCHMARK(BM_BuildTable)
    ->ArgNames({"table", "search"})
    ->ArgsProduct({{MixLUT, ShadeLUT, TransparencyTable}, {kExact, kHash, kOctree}})
    ->Unit(benchmark::kMillisecond);
// The exact search is left out because it is the yardstick and would be compared with itself.
BENCHMARK(BM_FitQuality)
    ->ArgNames({"search", "palette"})
    ->ArgsProduct({{kHash, kOctree}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Map loading speed: decoding a 1024 × 1024 8-plane ByteRun1 ILBM (MB/s of picture bytes), and
// building the mip levels of a 512 × 512 RGB15 map.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "toolkit/ilbm_writer.h"
#include "xelk/color_model.h"
#include "xelk/map.h"
#include "xelk/memory.h"

namespace ilbm = xelk::tools::ilbm;

namespace {

// Flat areas, stripes and noise, so the packing holds runs and literals alike.
ilbm::Picture benchPicture(uint32_t side) {
  ilbm::Picture picture{side, side, 8, {}, 0, ilbm::ByteRun1};
  uint32_t state = 1;
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) {
      // A linear congruential step that wraps at 32 bits, started from a fixed value so that the
      // picture is the same in each run. The noise uses the top byte because the low bits of such
      // a generator repeat after short periods.
      state = state * 1664525u + 1013904223u;
      // Squares of 256 × 256 pixels cycle through three fillings. At x = 300, y = 600 the sum is 1
      // + 2 = 3, so the region is 0 and the pixel is 600 / 32 = 18, as along the rest of that row
      // within the square.
      const uint32_t region = (x / 256 + y / 256) % 3;
      picture.pixels.push_back(region == 0 ? (y / 32) & 0xFF : region == 1 ? (x ^ y) & 0xFF : state >> 24);
    }
  }
  return picture;
}

std::vector<uint32_t> greyColours() {
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < 256; ++i) colours.push_back(i * 0x010101);
  return colours;
}

// Encoded once, on the first call, and shared by the decoding benchmarks, which fetch it before
// their timed loops so that packing is not measured.
const ilbm::Bytes& benchBytes() {
  static const ilbm::Bytes bytes = ilbm::file(benchPicture(1024), greyColours());
  return bytes;
}

void decode(benchmark::State& state, uint32_t model, bool fromFile) {
  XELK_SetRenderColorModel(model);
  const ilbm::Bytes& bytes = benchBytes();
  std::string path;
  if (fromFile) {
    path = "/tmp/xelk-map-bench-" + std::to_string(getpid()) + ".ilbm";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  for (auto _ : state) {
    uint32_t width = 0, height = 0;
    void* texels = XELK_LoadMapIFF(fromFile ? path.c_str() : nullptr, bytes.data(), &width, &height, nullptr);
    if (!texels) state.SkipWithError("picture did not load");
    benchmark::DoNotOptimize(texels);
    // Freed inside the loop, so a reading covers loading and release together.
    XELK_free(texels);
  }
  if (fromFile) std::remove(path.c_str());
  // The byte rate is based on the size of the encoded picture; the counter below is based on its
  // decoded texels.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["texels/s"] =
      benchmark::Counter(1024.0 * 1024.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeIlbm8PlaneByteRun1Clut8(benchmark::State& state) { decode(state, XELK_CLUT8, false); }
void BM_DecodeIlbm8PlaneByteRun1Rgb15(benchmark::State& state) { decode(state, XELK_RGB15, false); }
void BM_DecodeIlbm8PlaneByteRun1Clut8FromFile(benchmark::State& state) { decode(state, XELK_CLUT8, true); }

void BM_BuildMips512Rgb15(benchmark::State& state) {
  XELK_SetRenderColorModel(XELK_RGB15);
  auto* map = static_cast<Map*>(XELK_malloc(sizeof(Map)));
  map->Width = map->Height = 512;
  map->WidthShift = map->HeightShift = 9;
  map->WidthMask = map->HeightMask = 511;
  map->PixelSize = 2;
  map->Flags = MFPowerOfTwo | MFSquare;
  auto* texels = static_cast<uint16_t*>(XELK_malloc(512 * 513 * 2));
  // The product wraps at 32 bits and the shift keeps its upper 15, so the texels lie in 0 to 32767
  // and the top bit of the 16 stays clear.
  for (uint32_t i = 0; i < 512 * 513; ++i) texels[i] = static_cast<uint16_t>((i * 2654435761u) >> 17);
  map->Pixels = texels;
  for (auto _ : state) {
    if (!XELK_AddMipToMap(map, 65535)) state.SkipWithError("no mip levels");
    benchmark::DoNotOptimize(map->Pixels);
  }
  // Counts the texels of the full-size level; the smaller levels are not included.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 512 * 512));
  XELK_FreeMap(map);
}

}  // namespace

BENCHMARK(BM_DecodeIlbm8PlaneByteRun1Clut8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeIlbm8PlaneByteRun1Rgb15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeIlbm8PlaneByteRun1Clut8FromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildMips512Rgb15)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

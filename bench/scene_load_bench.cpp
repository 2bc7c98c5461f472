// Scene file loading speed: a scene of one 100,000-face object with a motion track, loaded from
// memory and from a file (MB/s of file bytes), beside reading the same file's bytes alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_file.h"
#include "xelk/scene_ops.h"

namespace {

// A grid of 250 × 200 cells has 251 × 201 = 50,451 vertices, because each row and column needs one
// closing vertex.
constexpr uint32_t kColumns = 250, kRows = 200;  // 2 × 250 × 200 = 100,000 faces
constexpr uint32_t kKeys = 100;

// Tag items hold integers, so a pointer passed in one has to stay valid until the call has used
// it.
uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

// A grid object and a camera with keys, put together in the engine's heap and saved by the
// engine; the records are freed again, only the image is kept.
std::vector<uint8_t> makeImage() {
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  scene->Camera = static_cast<CameraEntity*>(XELK_calloc(1, sizeof(CameraEntity)));
  scene->Camera->Kind = XELK_KindCamera;
  auto* grid = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
  grid->Kind = XELK_KindObject;
  // Four letters and the terminating zero.
  grid->Name = static_cast<char*>(XELK_calloc(1, 5));
  std::snprintf(grid->Name, 5, "grid");
  grid->Scale[0] = grid->Scale[1] = grid->Scale[2] = 1.0f;
  grid->SurfaceFlags = SFGur;
  grid->VertexCount = (kColumns + 1) * (kRows + 1);
  grid->Vertices = static_cast<Vertex*>(XELK_calloc(grid->VertexCount, sizeof(Vertex)));
  for (uint32_t v = 0; v < grid->VertexCount; ++v) {
    // Vertices run row by row, 251 to a row: v = 252 gives x = 1, z = 1.
    grid->Vertices[v].Position[0] = float(v % (kColumns + 1));
    grid->Vertices[v].Position[2] = float(v / (kColumns + 1));
    // The product wraps at 32 bits and its top four bits become the height, so heights lie in 0 ..
    // 15 and repeat exactly on every run: v = 0, 1, 2 give 0, 9, 3.
    grid->Vertices[v].Position[1] = float((v * 2654435761u) >> 28);
  }
  grid->FaceCount = 2 * kColumns * kRows;
  grid->Faces = static_cast<Face*>(XELK_calloc(grid->FaceCount, sizeof(Face)));
  for (uint32_t cell = 0; cell < kColumns * kRows; ++cell) {
    // A row has one vertex more than it has cells, so the cell number cannot serve as the vertex
    // number: cell 250, the first of row 1, starts at vertex 251.
    const uint32_t corner = cell / kColumns * (kColumns + 1) + cell % kColumns;
    const uint32_t quad[4] = {corner, corner + 1, corner + kColumns + 1, corner + kColumns + 2};
    // The halves share the diagonal from quad[1] to quad[2], and both go round in the same
    // direction, so they face the same way.
    const uint32_t corners[2][3] = {{quad[0], quad[1], quad[2]}, {quad[1], quad[3], quad[2]}};
    for (int half = 0; half < 2; ++half) {
      Face& face = grid->Faces[2 * cell + half];
      // Faces point into the vertex array, which therefore must not move once they are filled.
      for (int k = 0; k < 3; ++k) face.Vert[k] = &grid->Vertices[corners[half][k]];
      face.Owner = grid;
    }
  }
  scene->Entities = grid;
  scene->EntityCount = 1;
  for (uint32_t frame = 0; frame < kKeys; ++frame) {
    // The position changes before each key is made, one unit along x per frame.
    scene->Camera->Position[0] = float(frame);
    const TagItem tags[] = {{XELKT_EntityKFEntity, word(scene->Camera)}, {XELKT_KFFrame, frame}, {TAG_DONE, 0}};
    XELK_NewEntityKFA(tags);
  }
  // The save call gets an address but no size, so the buffer has to be larger than any image this
  // scene produces; 64 MiB is cut down to the returned length afterwards.
  std::vector<uint8_t> image(64u << 20);
  const TagItem tags[] = {{XELKT_SaveBuffer, word(image.data())}, {TAG_DONE, 0}};
  image.resize(XELK_SaveSceneA(scene, tags));
  XELK_FreeScene(scene);
  return image;
}

const std::vector<uint8_t>& image() {
  // Built on the first call only, so every benchmark and every size computed here refers to the
  // same bytes.
  static const std::vector<uint8_t> bytes = makeImage();
  return bytes;
}

const std::string& imageFile() {
  // The first call writes the file, later ones just return its path. The string is static, so the
  // c_str() pointer put in a tag stays valid.
  static const std::string path = [] {
    const std::string name = "/tmp/xelk-scene-load-bench-" + std::to_string(getpid()) + ".xelk";
    std::FILE* file = std::fopen(name.c_str(), "wb");
    std::fwrite(image().data(), 1, image().size(), file);
    std::fclose(file);
    return name;
  }();
  return path;
}

void loadWith(benchmark::State& state, const TagItem* tags) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  // The scene is freed inside the timed loop, so the reported time covers loading and freeing
  // together.
  for (auto _ : state) {
    Scene* scene = XELK_LoadSceneA(tags);
    if (scene == nullptr) {
      state.SkipWithError("the scene did not load");
      return;
    }
    XELK_FreeScene(scene);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image().size()));
  state.counters["faces"] = 2.0 * kColumns * kRows;
}

void BM_LoadSceneFromMemory(benchmark::State& state) {
  const TagItem tags[] = {{XELKT_LoadBuffer, word(image().data())}, {TAG_DONE, 0}};
  loadWith(state, tags);
}
BENCHMARK(BM_LoadSceneFromMemory)->Unit(benchmark::kMillisecond);

void BM_LoadSceneFromFile(benchmark::State& state) {
  const TagItem tags[] = {{XELKT_LoadFileName, word(imageFile().c_str())}, {TAG_DONE, 0}};
  loadWith(state, tags);
}
BENCHMARK(BM_LoadSceneFromFile)->Unit(benchmark::kMillisecond);

// The floor under the file load: the same file's bytes read into memory, nothing more.
void BM_ReadTheFilesBytes(benchmark::State& state) {
  // Allocated once ahead of the loop; opening and closing the file are timed, as they belong to
  // each read.
  std::vector<uint8_t> bytes(image().size());
  for (auto _ : state) {
    std::FILE* file = std::fopen(imageFile().c_str(), "rb");
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (read != bytes.size()) {
      state.SkipWithError("short read");
      return;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image().size()));
}
BENCHMARK(BM_ReadTheFilesBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Has to wait until all benchmarks have run, since they open the path again in every iteration.
  std::remove(imageFile().c_str());
  return 0;
}

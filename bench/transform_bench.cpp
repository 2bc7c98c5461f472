// Throughput of the frame transforms: vertices per second through the two vertex transforms,
// and the whole scene transform of a 100,000-face scene next to the depth sort alone, so the
// sort's share of a frame can be read off one run; the sort of random lists with and without
// equal depths.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pipeline/matrix.h"
#include "pipeline/object_transform.h"
#include "scene/render_state.h"
#include "shading/module_tables.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_transform.h"
#include "xelk/xview.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A closed sphere of rings × segments × 2 triangles, radius 10, normals of length 127, faces
// wound so that the side facing the camera is kept.
ObjectEntity* newSphere(int rings, int segments, uint32_t surfaceFlags) {
  auto* o = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
  o->Kind = XELK_KindObject;
  o->Flags = EFVisible;
  o->SurfaceFlags = surfaceFlags;
  o->Scale[0] = o->Scale[1] = o->Scale[2] = 1;
  o->VertexCount = static_cast<uint32_t>((rings + 1) * segments);
  o->Vertices = static_cast<Vertex*>(XELK_calloc(o->VertexCount, sizeof(Vertex)));
  for (int ring = 0; ring <= rings; ++ring) {
    const double theta = kPi * ring / rings;
    for (int seg = 0; seg < segments; ++seg) {
      const double phi = 2 * kPi * seg / segments;
      Vertex& v = o->Vertices[ring * segments + seg];
      const double n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta),
                           std::sin(theta) * std::sin(phi)};
      for (int i = 0; i < 3; ++i) {
        v.Position[i] = static_cast<float>(10 * n[i]);
        v.Normal[i] = static_cast<float>(-127 * n[i]);
      }
    }
  }
  o->FaceCount = static_cast<uint32_t>(rings * segments * 2);
  o->Faces = static_cast<Face*>(XELK_calloc(o->FaceCount, sizeof(Face)));
  uint32_t f = 0;
  for (int ring = 0; ring < rings; ++ring) {
    for (int seg = 0; seg < segments; ++seg) {
      Vertex* a = &o->Vertices[ring * segments + seg];
      Vertex* b = &o->Vertices[ring * segments + (seg + 1) % segments];
      Vertex* c = &o->Vertices[(ring + 1) * segments + seg];
      Vertex* d = &o->Vertices[(ring + 1) * segments + (seg + 1) % segments];
      o->Faces[f++] = Face{{a, c, b}, {}, 0, o, 0, {}, {}, 0, {}, {}, 0};
      o->Faces[f++] = Face{{b, c, d}, {}, 0, o, 0, {}, {}, 0, {}, {}, 0};
    }
  }
  return o;
}

void freeObject(ObjectEntity* o) {
  XELK_free(o->Vertices);
  XELK_free(o->Faces);
  XELK_free(o);
}

// The frame state of a 320 × 240 view with a 90 degree field of view, and an arc-sine table.
void setFrame() {
  static std::array<int32_t, 256> arcSine;
  for (int k = 0; k < 256; ++k) {
    const auto x = static_cast<float>(127 - k);
    arcSine[k] = static_cast<int32_t>((std::asin(x * (1.0 / 170)) + kPi / 2) * (256 / kPi));
  }
  XELK_ArcSineTable = arcSine.data();
  XELK_ChunkyWidth = 320;
  XELK_ChunkyHeight = 240;
  XELK_ChunkyWidth2 = 160;
  XELK_ChunkyHeight2 = 120;
  XELK_CameraDist = 160;
  XELK_NearPlaneDistance = 1;
  XELK_FarPlaneDistance = 32768;
  XELK_EnvCorrection = -200.0f / 320;
  XELK_GlobalAmbientBright = 40;
}

template <void (*Transform)(Entity*)>
void vertexTransform(benchmark::State& state, uint32_t surfaceFlags) {
  setFrame();
  ObjectEntity* o = newSphere(99, 100, surfaceFlags);  // 10,000 vertices
  CreateTranslationMatrix(o->Matrix, 0, 0, 50);
  IdentityMatrix(o->NormalMatrix);
  for (auto _ : state) {
    Transform(o);
    benchmark::DoNotOptimize(o->Vertices[o->VertexCount - 1].ScreenX);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * o->VertexCount);
  freeObject(o);
}

void BM_TransformObjectV(benchmark::State& state) { vertexTransform<XELK_TransformObjectV>(state, 0); }
void BM_TransformObjectVN(benchmark::State& state) {
  vertexTransform<XELK_TransformObjectVN>(state, SFGur | SFEnv);
}
BENCHMARK(BM_TransformObjectV);
BENCHMARK(BM_TransformObjectVN);

// 100 spheres of 1,000 faces in a 10 × 10 grid filling the view at depths 60 to 150; two in
// five are Gouraud- and environment-mapped, the rest flat.
struct BigScene {
  BigScene() {
    scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
    scene->NearPlane = 1;
    scene->FarPlane = 32768;
    camera = static_cast<CameraEntity*>(XELK_calloc(1, sizeof(CameraEntity)));
    camera->Kind = XELK_KindCamera;
    camera->FieldOfView = 90;
    view = static_cast<XView*>(XELK_calloc(1, sizeof(XView)));
    view->Width = 320;
    view->Height = 240;
    Entity** tail = &scene->Entities;
    for (int i = 0; i < 100; ++i) {
      ObjectEntity* o = newSphere(25, 20, i % 5 < 2 ? (SFGur | SFEnv) : 0);
      o->Position[0] = static_cast<float>((i % 10 - 4.5) * 14);
      o->Position[1] = static_cast<float>((i / 10 - 4.5) * 10);
      o->Position[2] = static_cast<float>(60 + i);
      *tail = o;
      tail = &o->Next;
      ++scene->EntityCount;
    }
    XELK_AllocDeepBuffer(scene);
  }
  ~BigScene() {
    XELK_FreeDeepBuffer(scene);
    while (Entity* e = scene->Entities) {
      scene->Entities = e->Next;
      freeObject(static_cast<ObjectEntity*>(e));
    }
    XELK_free(view);
    XELK_free(camera);
    XELK_free(scene);
  }
  Scene* scene;
  CameraEntity* camera;
  XView* view;
};

void BM_TransformScene100kFaces(benchmark::State& state) {
  setFrame();
  BigScene big;
  for (auto _ : state) {
    XELK_TransformScene(big.scene, big.camera, big.view);
    benchmark::DoNotOptimize(big.scene->DeepCount);
  }
  state.counters["entries"] = big.scene->DeepCount;
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_TransformScene100kFaces)->Unit(benchmark::kMillisecond);

// The sort alone, from the order the face loop leaves (faces in list order), restored by a copy
// before each sort; the copy's own cost is measured below it.
void sortShare(benchmark::State& state, bool sort) {
  setFrame();
  BigScene big;
  XELK_TransformScene(big.scene, big.camera, big.view);
  const uint32_t n = big.scene->DeepCount;
  std::vector<DeepEntry> unsorted(big.scene->DeepBuffer, big.scene->DeepBuffer + n);
  // Faces in list order of their objects, then in array order: the face loop's own order.
  std::unordered_map<const Entity*, size_t> place;
  for (const Entity* e = big.scene->Entities; e != nullptr; e = e->Next) place.emplace(e, place.size());
  const auto key = [&](const DeepEntry& entry) {
    const auto* face = static_cast<const Face*>(entry.Item);
    const auto* owner = static_cast<const ObjectEntity*>(face->Owner);
    return std::pair(place.at(owner), face - owner->Faces);
  };
  std::sort(unsorted.begin(), unsorted.end(),
            [&](const DeepEntry& a, const DeepEntry& b) { return key(a) < key(b); });
  for (auto _ : state) {
    std::memcpy(big.scene->DeepBuffer, unsorted.data(), n * sizeof(DeepEntry));
    if (sort) XELK_SortDeepBuffer(big.scene);
    benchmark::ClobberMemory();
  }
  state.counters["entries"] = n;
}
void BM_SortDeepBufferOfThatScene(benchmark::State& state) { sortShare(state, true); }
void BM_RestoreCopyOnly(benchmark::State& state) { sortShare(state, false); }
BENCHMARK(BM_SortDeepBufferOfThatScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreCopyOnly)->Unit(benchmark::kMillisecond);

// The sort of a list in random order: every depth distinct (range(1) 0), or one in eight copied
// from another entry (1), the ties the Shell sort must order itself. Lengths near the demo's
// list and the large scene's.
void BM_SortRandomDepths(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const bool ties = state.range(1) != 0;
  std::vector<DeepEntry> unsorted(n);
  for (uint32_t i = 0; i < n; ++i) {
    const float depth =
        ties && i % 8 == 7 ? unsorted[i / 2].Depth : 0.25f * static_cast<float>(i) - 100.0f;
    unsorted[i] = {1, depth, &unsorted[i]};
  }
  std::mt19937 random(5);
  std::shuffle(unsorted.begin(), unsorted.end(), random);
  std::vector<DeepEntry> buffer(n + 2);
  Scene scene{};
  scene.DeepBuffer = buffer.data();
  scene.DeepCount = n;
  for (auto _ : state) {
    std::copy(unsorted.begin(), unsorted.end(), buffer.begin());
    XELK_SortDeepBuffer(&scene);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SortRandomDepths)
    ->ArgsProduct({{1700, 4000, 8000, 16000, 50000}, {0, 1}})
    ->ArgNames({"entries", "ties"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Setting a scene to a frame: 100 entities with 1,000 spline motion keys each, and a morph
// object of 10,000 vertices blended between two forms, in microseconds per frame and as a share
// of one whole 640 × 480 frame of the demo scene (transform, clear and render, as frame_bench
// measures it), which is timed first in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/frame_timing.h"
#include "toolkit/demo_scene.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/keyframe.h"
#include "xelk/memory.h"
#include "xelk/mesh.h"
#include "xelk/module_host.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace {

constexpr uint32_t kEntities = 100;
constexpr uint32_t kKeysPerEntity = 1000;
constexpr uint32_t kMorphVertices = 10000;
constexpr uint32_t kMorphFrames = 100;

double demoFrameSeconds = 0.0;

uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

Scene* newScene() {
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  scene->Camera = static_cast<CameraEntity*>(XELK_calloc(1, sizeof(CameraEntity)));
  scene->Camera->Kind = XELK_KindCamera;
  return scene;
}

void addEntity(Scene* scene, Entity* entity) {
  entity->Next = scene->Entities;
  scene->Entities = entity;
  ++scene->EntityCount;
}

// Every entity a motion key on every frame, each moving into it on the spline, with random
// positions, angles, scales and tension, continuity and bias.
Scene* splineScene() {
  Scene* scene = newScene();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-100.0f, 100.0f);
  std::uniform_real_distribution<float> parameter(-0.5f, 0.5f);
  for (uint32_t e = 0; e < kEntities; ++e) {
    auto* object = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
    object->Kind = XELK_KindObject;
    object->Flags = EFVisible;
    for (uint32_t frame = 0; frame < kKeysPerEntity; ++frame) {
      for (float* field : {object->Position, object->Rotation, object->Scale}) {
        for (int i = 0; i < 3; ++i) field[i] = value(random);
      }
      const TagItem tags[] = {{XELKT_EntityKFEntity, word(object)},
                              {XELKT_KFFrame, frame},
                              {XELKT_KFFlags, KFInterpolate | KFSpline},
                              {TAG_DONE, 0}};
      Keyframe* key = XELK_NewEntityKFA(tags);
      key->Tension = parameter(random);
      key->Continuity = parameter(random);
      key->Bias = parameter(random);
    }
    addEntity(scene, object);
  }
  return scene;
}

// A morph object between form A at frame 0 and form B at frame kMorphFrames, lined or splined.
Scene* morphScene(uint32_t flags) {
  Scene* scene = newScene();
  auto* morph = static_cast<MorphEntity*>(XELK_calloc(1, sizeof(MorphEntity)));
  morph->Kind = XELK_KindMorph;
  morph->Flags = EFVisible;
  morph->VertexCount = kMorphVertices;
  morph->Vertices = static_cast<Vertex*>(XELK_calloc(kMorphVertices, sizeof(Vertex)));
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-50.0f, 50.0f);
  MorphForm** link = &morph->Forms;
  MorphForm* forms[2];
  for (MorphForm*& form : forms) {
    form = static_cast<MorphForm*>(XELK_calloc(1, sizeof(MorphForm)));
    form->Data = static_cast<float*>(XELK_calloc(kMorphVertices * 6, sizeof(float)));
    for (uint32_t i = 0; i < kMorphVertices * 6; ++i) form->Data[i] = value(random);
    *link = form;
    link = &form->Next;
    ++morph->FormCount;
  }
  for (uint32_t k = 0; k < 2; ++k) {
    const TagItem tags[] = {{XELKT_MorphKFEntity, word(morph)},
                            {XELKT_KFFrame, k * kMorphFrames},
                            {XELKT_MorphKFForm, word(forms[k])},
                            {XELKT_KFFlags, k == 0 ? 0 : flags},
                            {TAG_DONE, 0}};
    XELK_NewMorphKFA(tags);
  }
  addEntity(scene, morph);
  return scene;
}

using Clock = std::chrono::steady_clock;

// The mean time per frame of the timed loop, as a percentage of the demo's 640 × 480 frame.
void reportShare(benchmark::State& state, Clock::time_point began) {
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  state.counters["pct_of_640x480_frame"] =
      100.0 * seconds / static_cast<double>(state.iterations()) / demoFrameSeconds;
}

// Frames stepping through the track out of order, so every segment is searched for in turn.
void sceneFrameSplines(benchmark::State& state) {
  Scene* scene = splineScene();
  uint32_t frame = 0;
  const Clock::time_point began = Clock::now();
  for (auto _ : state) {
    XELK_SetSceneFrame(scene, frame);
    benchmark::DoNotOptimize(scene->Entities->Position[0]);
    frame = (frame + 379) % kKeysPerEntity;
  }
  reportShare(state, began);
  XELK_FreeScene(scene);
}

// Every frame strictly between the two keys: the 6 floats of every vertex blended.
template <uint32_t Flags>
void sceneFrameMorph(benchmark::State& state) {
  Scene* scene = morphScene(Flags);
  uint32_t frame = 1;
  const Clock::time_point began = Clock::now();
  for (auto _ : state) {
    XELK_SetSceneFrame(scene, frame);
    benchmark::DoNotOptimize(static_cast<MorphEntity*>(scene->Entities)->Vertices[0].Position[0]);
    frame = frame % (kMorphFrames - 1) + 1;
  }
  reportShare(state, began);
  XELK_FreeScene(scene);
}

}  // namespace

BENCHMARK(sceneFrameSplines)->Name("XELK_SetSceneFrame/100_entities_x_1000_spline_keys")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(sceneFrameMorph, KFInterpolate)
    ->Name("XELK_SetSceneFrame/morph_10000_vertices_linear")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(sceneFrameMorph, KFInterpolate | KFSpline)
    ->Name("XELK_SetSceneFrame/morph_10000_vertices_spline")
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
    xelk::tools::DemoScene demo(engine, 640, 480);
    demoFrameSeconds = framebench::medianFrameMs([&] { demo.render(); }) / 1000.0;
  }
  std::printf("Demo scene, whole 640 x 480 frame (transform + clear + render): %.3f ms\n",
              demoFrameSeconds * 1000.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

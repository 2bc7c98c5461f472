#include "pipeline/object_lights.h"

#include <algorithm>

#include "pipeline/banded_pass.h"
#include "pipeline/render_threads.h"
#include "shading/env_light_maps.h"
#include "shading/gouraud_lights.h"
#include "shading/shining_light.h"
#include "xelk/lights.h"

namespace {

// Vertices lit in one job: an object's vertices are lit one by one, so a large object is shared
// out in runs of this many.
constexpr uint32_t kVerticesPerJob = 512;

// Less light work than this (a vertex lit by one light counting 1, a shine map kShineMapWork)
// is done sooner on one thread: the demo's 2,254 vertex lights take about 22 us there and
// longer on 8 threads; 24,000 vertices under 3 lights and 8 shine maps go from 1.8 ms on one
// thread to 0.4 ms on 8.
constexpr uint64_t kShineMapWork = 2048;
constexpr uint64_t kFewestForThreads = 8192;

// The lights of few vertices and shine maps, on the calling thread.
void lightOnOneThread(void* scene) {
  XELK_CreateEnvLightMaps(static_cast<Scene*>(scene));
  XELK_CalcGouraudLights(static_cast<Scene*>(scene));
}

// Lights the scene on the render threads when there is enough to light; false when not.
bool lightOnThreads(Scene& scene) {
  BandWorkers& workers = renderWorkers();
  std::vector<LightJob>& jobs = lightJobs();
  jobs.clear();
  uint64_t work = 0;
  uint64_t lights = 0;
  for (const Entity* entity = scene.Entities; entity != nullptr; entity = entity->Next) {
    lights += isShiningLight(*entity) ? 1 : 0;
  }
  if (workers.threads() > 1 && lights > 0) {
    for (Entity* entity = scene.Entities; entity != nullptr; entity = entity->Next) {
      const bool spots = paintsSpots(*entity);
      const bool lit = isLitObject(*entity);
      if (!spots && !lit) continue;
      auto* object = static_cast<ObjectEntity*>(entity);
      if (spots) {
        jobs.push_back({object, 0, 0, true});
        work += kShineMapWork;
      }
      if (lit) {
        for (uint32_t first = 0; first < object->VertexCount; first += kVerticesPerJob) {
          jobs.push_back(
              {object, first, std::min(object->VertexCount, first + kVerticesPerJob), false});
        }
        work += object->VertexCount * lights;
      }
    }
  }
  if (work < kFewestForThreads) return false;
  auto light = [&](uint32_t i) {
    const LightJob& job = jobs[i];
    if (job.shineMap) {
      paintSpots(scene, *job.object);
    } else {
      lightVertices(scene, *job.object, job.first, job.end);
    }
  };
  workers.run(static_cast<uint32_t>(jobs.size()), light);
  return true;
}

}  // namespace

void lightObjects(Scene& scene) {
  if (!lightOnThreads(scene)) lightOnOneThread(&scene);
}

void lightObjectsBesideNextRun(Scene& scene) {
  if (!lightOnThreads(scene)) besideNextRun(lightOnOneThread, &scene);
}

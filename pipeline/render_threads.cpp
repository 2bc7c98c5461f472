/*
 * Keeps the renderer's worker threads and reusable storage in one heap object that the first
 * accessor call creates. Each accessor returns a reference into that object, so references
 * obtained earlier dangle once releaseRenderThreads has deleted it.
 */
#include "pipeline/render_threads.h"

#include <algorithm>

#include "xelk/render.h"

namespace {

// The render phases a pass may be drawn in bands in (the shadow mask passes, the main pass, the
// glow faces).
constexpr uint32_t kPhases = 4;

struct RenderThreads {
  BandWorkers workers;
  ScreenFaceList faces;
  KeptGlowStamps glowStamps;
  SceneTransformScratch transform;
  DepthSortScratch depthSort;
  std::vector<LightJob> lightJobs;
  RowCosts rowCosts[kPhases];
  std::vector<int32_t> bandCuts;
  std::vector<double> bandTimes;
};

RenderThreads* threads = nullptr;

RenderThreads& renderThreads() {
  if (threads == nullptr) threads = new RenderThreads;
  return *threads;
}

}  // namespace

BandWorkers& renderWorkers() { return renderThreads().workers; }

ScreenFaceList& bandedFaces() { return renderThreads().faces; }

KeptGlowStamps& glowStamps() { return renderThreads().glowStamps; }

SceneTransformScratch& sceneTransformScratch() { return renderThreads().transform; }

DepthSortScratch& depthSortScratch() { return renderThreads().depthSort; }

std::vector<LightJob>& lightJobs() { return renderThreads().lightJobs; }

RowCosts& rowCosts(uint32_t phase) {
  // Phases from 3 up share the last slot, so phase 5 uses index 3 instead of running past the
  // array.
  return renderThreads().rowCosts[std::min(phase, kPhases - 1)];
}

std::vector<int32_t>& bandCuts() { return renderThreads().bandCuts; }

std::vector<double>& bandTimes() { return renderThreads().bandTimes; }

void releaseRenderThreads() {
  delete threads;
  // With the pointer null, a later accessor call builds a fresh set and a second release deletes
  // nothing.
  threads = nullptr;
}

uint32_t XELK_SetRenderThreads(uint32_t count) {
  return renderWorkers().resize(std::clamp<uint32_t>(count, 1, XELK_MaxRenderThreads));
}

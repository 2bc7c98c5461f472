#include "pipeline/render_threads.h"

#include <algorithm>

#include "xelk/render.h"

namespace {

struct RenderThreads {
  BandWorkers workers;
  ScreenFaceList faces;
  KeptGlowStamps glowStamps;
  SceneTransformScratch transform;
  DepthSortScratch depthSort;
  std::vector<LightJob> lightJobs;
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

void releaseRenderThreads() {
  delete threads;
  threads = nullptr;
}

uint32_t XELK_SetRenderThreads(uint32_t count) {
  return renderWorkers().resize(std::clamp<uint32_t>(count, 1, XELK_MaxRenderThreads));
}

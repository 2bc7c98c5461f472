#include "pipeline/banded_pass.h"

#include "pipeline/render_threads.h"

ScreenFaceList* keptScreenFaces = nullptr;

// Bands per thread: the threads take the bands in turn, so rows full of faces spread over them
// all, while a face that reaches several bands is set up once in each.
constexpr uint32_t kBandsPerThread = 4;

BandedPass::BandedPass(int32_t height) {
  const uint32_t threads = renderWorkers().threads();
  if (threads < 2) return;
  keptScreenFaces = &bandedFaces();
  keptScreenFaces->start(threads * kBandsPerThread, height);
}

BandedPass::~BandedPass() { keptScreenFaces = nullptr; }

void BandedPass::draw() {
  if (keptScreenFaces == nullptr) return;
  keptScreenFaces = nullptr;
  const ScreenFaceList& faces = bandedFaces();
  auto job = [&faces](uint32_t band) { faces.drawBand(band); };
  renderWorkers().run(faces.bands(), job);
}

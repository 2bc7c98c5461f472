#include "pipeline/banded_main_pass.h"

#include "pipeline/render_threads.h"

namespace {

// Kept from frame to frame, so a frame reuses the storage of the last.
ScreenFaceList& frameFaces() {
  static ScreenFaceList faces;
  return faces;
}

ScreenFaceList* keeping = nullptr;

}  // namespace

ScreenFaceList* keptScreenFaces() { return keeping; }

BandedMainPass::BandedMainPass(int32_t height) {
  const uint32_t threads = renderWorkers().threads();
  if (threads < 2) return;
  frameFaces().start(threads, height);
  keeping = &frameFaces();
}

BandedMainPass::~BandedMainPass() { keeping = nullptr; }

void BandedMainPass::draw() {
  if (keeping == nullptr) return;
  keeping = nullptr;
  const ScreenFaceList& faces = frameFaces();
  auto job = [&faces](uint32_t band) { faces.drawBand(band); };
  renderWorkers().run(faces.bands(), job);
}

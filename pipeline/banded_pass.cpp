#include "pipeline/banded_pass.h"

#include <algorithm>

#include "pipeline/deep_entry_type.h"
#include "pipeline/post_collection.h"
#include "pipeline/render_face.h"
#include "pipeline/render_threads.h"

// In the static TLS block, as the painted rows are.
[[gnu::tls_model("initial-exec")]] thread_local constinit ScreenFacePart* keptScreenFaces = nullptr;

KeptMarks keptMarks;

namespace {

// Bands per thread: the threads take the bands in turn, so rows full of faces spread over them
// all, while a face that reaches several bands is set up once in each.
constexpr uint32_t kBandsPerThread = 4;

// Stretches of the depth list per thread, taken in turn as the bands are, so that stretches
// heavy with clipped faces spread over the threads; and the fewest entries worth a stretch.
constexpr uint32_t kStretchesPerThread = 4;
constexpr uint32_t kLeastStretch = 64;

}  // namespace

BandedPass::BandedPass(int32_t height) : BandedPass(height, 0, height) {}

BandedPass::BandedPass(int32_t height, int32_t first, int32_t end) {
  const uint32_t threads = renderWorkers().threads();
  if (threads < 2) return;
  ScreenFaceList& faces = bandedFaces();
  faces.start(threads * kBandsPerThread, height, first, end);
  keptScreenFaces = &faces.part(0);
}

BandedPass::~BandedPass() { keptScreenFaces = nullptr; }

bool BandedPass::kept() const { return keptScreenFaces != nullptr; }

void BandedPass::setUpDepthList(Scene& scene, bool volumeFaces, PostEntries* post) {
  ScreenFaceList& faces = bandedFaces();
  const uint32_t count = scene.DeepCount;
  const uint32_t stretches = std::clamp<uint32_t>((count + kLeastStretch - 1) / kLeastStretch, 1,
                                                  renderWorkers().threads() * kStretchesPerThread);
  faces.useParts(stretches);
  auto setUp = [&](uint32_t stretch) {
    ScreenFacePart* const before = keptScreenFaces;
    ScreenFacePart& part = faces.part(stretch);
    keptScreenFaces = &part;
    const auto end = static_cast<uint32_t>(uint64_t{count} * (stretch + 1) / stretches);
    for (auto i = static_cast<uint32_t>(uint64_t{count} * stretch / stretches); i < end; ++i) {
      const DeepEntry& entry = scene.DeepBuffer[i];
      if (entry.Type == kEntryFace || (volumeFaces && entry.Type == kEntryVolumeFace)) {
        Face& face = *static_cast<Face*>(entry.Item);
        setUpFaceApart(face);
        if (post != nullptr && collectsFace(face)) part.collect(i);
      } else if (post != nullptr && entry.Type == kEntryLight) {
        part.collect(i);
      }
    }
    keptScreenFaces = before;
  };
  renderWorkers().run(stretches, setUp);
  if (post == nullptr) return;
  keptMarks.list = &faces;
  for (uint32_t stretch = 0; stretch < stretches; ++stretch) {
    keptMarks.part = stretch;
    for (const ScreenFacePart::Collected& note : faces.part(stretch).collected()) {
      keptMarks.words = note.words;
      const DeepEntry& entry = scene.DeepBuffer[note.entry];
      if (entry.Type == kEntryLight) {
        collectLight(entry, *post);
      } else {
        collectFace(*static_cast<Face*>(entry.Item), *post);
      }
    }
  }
  keptMarks = {};
}

void BandedPass::draw() {
  draw([](uint32_t /*band*/, auto&& paint) { paint(); });
}

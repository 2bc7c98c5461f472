#include "pipeline/banded_pass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "pipeline/deep_entry_type.h"
#include "pipeline/post_collection.h"
#include "pipeline/render_face.h"
#include "pipeline/render_threads.h"
#include "scene/render_state.h"

// In the static TLS block, as the painted rows are.
[[gnu::tls_model("initial-exec")]] thread_local constinit ScreenFacePart* keptScreenFaces = nullptr;

KeptMarks keptMarks;

namespace {

// The work besideNextRun hands to the next run, set and taken by the rendering thread.
struct BesideWork {
  void (*work)(void*) = nullptr;
  void* data = nullptr;
};
BesideWork besideWork;

// Stretches of the depth list per thread, taken in turn as the bands are, so that stretches
// heavy with clipped faces spread over the threads; and the fewest entries worth a stretch.
constexpr uint32_t kStretchesPerThread = 4;
constexpr uint32_t kLeastStretch = 64;

// Which stretches of a depth list are set up and collected, and so how many parts, in order, the
// bands may draw: each part once it and those before it are set up, and a part holding entries
// to collect once it is collected too. Stretches are collected in order, each once it is set up,
// by one thread at a time: the one that finds the next stretch to collect set up and nobody
// collecting.
class StretchOrder {
 public:
  StretchOrder(ScreenFaceList& faces, uint32_t stretches, bool collects)
      : faces_(faces), done_(stretches), collected_(collects ? 0 : stretches) {}

  // The stretch is set up. Returns the first stretch the calling thread is to collect, or no
  // stretch (the count of them).
  uint32_t setUp(uint32_t stretch) {
    const std::lock_guard lock(mutex_);
    done_[stretch] = true;
    advance();
    return takeCollection();
  }

  // The stretch the calling thread collected is; returns the next it is to collect, or none.
  uint32_t collected() {
    const std::lock_guard lock(mutex_);
    ++collected_;
    collecting_ = false;
    advance();
    return takeCollection();
  }

 private:
  uint32_t takeCollection() {
    const auto none = static_cast<uint32_t>(done_.size());
    if (collecting_ || collected_ == none || !done_[collected_]) return none;
    collecting_ = true;
    return collected_;
  }

  void advance() {
    while (ready_ < done_.size() && done_[ready_] &&
           (ready_ < collected_ || faces_.part(ready_).collected().empty())) {
      ++ready_;
    }
    // Parts after the stretches' were kept before the run: ready with the last stretch.
    faces_.partsReady(ready_ == done_.size() ? UINT32_MAX : ready_);
  }

  ScreenFaceList& faces_;
  std::mutex mutex_;
  std::vector<bool> done_;
  uint32_t collected_;  // the stretches collected, from the first
  bool collecting_ = false;
  uint32_t ready_ = 0;
};

}  // namespace

void besideNextRun(void (*work)(void*), void* data) { besideWork = {work, data}; }

void finishBesideWork() {
  const BesideWork beside = std::exchange(besideWork, {});
  if (beside.work != nullptr) beside.work(beside.data);
}

BandedPass::BandedPass(int32_t height) : BandedPass(height, 0, height) {}

BandedPass::BandedPass(int32_t height, int32_t first, int32_t end) : height_(std::max(height, 1)) {
  const uint32_t threads = renderWorkers().threads();
  if (threads < 2) return;
  // The workers are woken while the bands are cut, so that fewer of them are still asleep when
  // the run starts.
  renderWorkers().wake();
  const int32_t rows = height_;
  const int32_t from = std::clamp(first, 0, rows - 1);
  const int32_t to = std::clamp(end, from + 1, rows);
  if (from == 0 && to == rows) costs_ = &rowCosts(XELK_RenderPhase);
  std::vector<int32_t>& starts = bandCuts();
  // A pass over part of the view (the glow faces) learns nothing: equal rows, four a thread.
  const RowCosts unlearnt;
  const RowCosts& costs = costs_ != nullptr ? *costs_ : unlearnt;
  costs.cut(rows, from, to, costs.bandsFor(threads), starts);
  ScreenFaceList& faces = bandedFaces();
  faces.start(starts, height);
  keptScreenFaces = &faces.part(0);
}

BandedPass::~BandedPass() { keptScreenFaces = nullptr; }

bool BandedPass::kept() const { return keptScreenFaces != nullptr; }

void BandedPass::setUpDepthList(Scene& scene, bool volumeFaces, PostEntries* post) {
  scene_ = &scene;
  volumeFaces_ = volumeFaces;
  post_ = post;
  const uint32_t count = scene.DeepCount;
  stretches_ = std::clamp<uint32_t>((count + kLeastStretch - 1) / kLeastStretch, 1,
                                    renderWorkers().threads() * kStretchesPerThread);
  bandedFaces().useParts(stretches_);
}

void BandedPass::setUpStretch(uint32_t stretch) {
  ScreenFaceList& faces = bandedFaces();
  const Scene& scene = *scene_;
  const uint32_t count = scene.DeepCount;
  ScreenFacePart* const before = keptScreenFaces;
  ScreenFacePart& part = faces.part(stretch);
  keptScreenFaces = &part;
  const auto end = static_cast<uint32_t>(uint64_t{count} * (stretch + 1) / stretches_);
  for (auto i = static_cast<uint32_t>(uint64_t{count} * stretch / stretches_); i < end; ++i) {
    const DeepEntry& entry = scene.DeepBuffer[i];
    if (entry.Type == kEntryFace || (volumeFaces_ && entry.Type == kEntryVolumeFace)) {
      Face& face = *static_cast<Face*>(entry.Item);
      setUpFaceApart(face);
      if (post_ != nullptr && collectsFace(face)) part.collect(i);
    } else if (post_ != nullptr && entry.Type == kEntryLight) {
      part.collect(i);
    }
  }
  keptScreenFaces = before;
}

void BandedPass::collect(uint32_t stretch) {
  ScreenFaceList& faces = bandedFaces();
  keptMarks.list = &faces;
  keptMarks.part = stretch;
  for (const ScreenFacePart::Collected& note : faces.part(stretch).collected()) {
    keptMarks.words = note.words;
    const DeepEntry& entry = scene_->DeepBuffer[note.entry];
    if (entry.Type == kEntryLight) {
      collectLight(entry, *post_);
    } else {
      collectFace(*static_cast<Face*>(entry.Item), *post_);
    }
  }
  keptMarks = {};
}

void BandedPass::run(BandJob paint, void* job) {
  ScreenFaceList& faces = bandedFaces();
  const uint32_t bands = faces.bands();
  std::vector<double>& times = bandTimes();
  times.assign(bands, 0.0);
  const uint32_t stretches = stretches_;
  faces.partsReady(stretches == 0 ? UINT32_MAX : 0);
  StretchOrder order(faces, stretches, post_ != nullptr);
  const BesideWork beside = std::exchange(besideWork, {});
  const uint32_t besides = beside.work != nullptr ? 1 : 0;
  std::atomic<int64_t> setUpTime{0};  // the stretches' set-up, in the clock's ticks
  auto task = [&](uint32_t index) {
    if (index < besides) {
      beside.work(beside.data);
      return;
    }
    const uint32_t i = index - besides;
    if (i < stretches) {
      const auto start = std::chrono::steady_clock::now();
      setUpStretch(i);
      setUpTime.fetch_add((std::chrono::steady_clock::now() - start).count(),
                          std::memory_order_relaxed);
      for (uint32_t next = order.setUp(i); next < stretches; next = order.collected()) {
        collect(next);
      }
      return;
    }
    const uint32_t band = i - stretches;
    const auto start = std::chrono::steady_clock::now();
    const double waited = paint(job, band);
    times[band] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - waited;
  };
  renderWorkers().run(besides + stretches + bands, task);
  stretches_ = 0;
  if (costs_ != nullptr) {
    const std::chrono::steady_clock::duration setUp(setUpTime.load(std::memory_order_relaxed));
    costs_->learn(height_, faces.bandStarts(), times, faces.faces(), faces.draws(),
                  std::chrono::duration<double>(setUp).count());
  }
}

void BandedPass::draw() {
  draw([](uint32_t /*band*/, auto&& paint) { paint(); });
}

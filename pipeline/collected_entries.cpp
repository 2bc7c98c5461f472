#include "pipeline/collected_entries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numeric/fixed_point.h"
#include "pipeline/banded_pass.h"
#include "pipeline/deep_entry_type.h"
#include "pipeline/glow_stamps.h"
#include "pipeline/glow_steps.h"
#include "pipeline/render_threads.h"
#include "pipeline/visibility_markers.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/render.h"
#include "xelk/scene.h"

namespace {

// The corner an effect-vertex entry names.
Vertex& entryVertex(const DeepEntry& entry) {
  return *static_cast<Face*>(entry.Item)->Vert[static_cast<uint32_t>(entry.Depth)];
}

// The glow faces of the collected entries, kept in runs and drawn in bands of rows: each band
// walks every face of a run, in order, over its own rows, and keeps its stamps and dirty
// rectangles in a list of its own; at the end of the frame everything kept is stamped. A face's
// walk reads and writes glow markers alone, and a point's marker is no glow marker, so a point
// made visible or hidden among the faces of a run is so whether the run's faces walked before
// it or after; only a point whose saved pixel may be a glow marker, put back, would change what
// a later face walks, and ends the run before it. A buffer readied for the run's first face is
// cleared in the run: each band its own rows among those the faces reach before it walks them
// (only its walk writes their distances), the rows no face reaches beside the bands.
class GlowFaceRuns {
 public:
  GlowFaceRuns() : stamps_(glowStamps()) { keptGlowStamps = &stamps_.rendering(); }
  ~GlowFaceRuns() {
    drawRun();
    keptGlowStamps = nullptr;
    stamps_.stampAll();
  }
  GlowFaceRuns(const GlowFaceRuns&) = delete;
  GlowFaceRuns& operator=(const GlowFaceRuns&) = delete;

  void add(Scene& scene, Face& face, XView& view) {
    auto& object = *static_cast<ObjectEntity*>(face.Owner);
    // A glowing object's first face of the frame may clear, exchange or free the buffers and
    // scale the mask the kept stamps go to: they are stamped before it.
    if (!glowObjectPrepared(object)) {
      drawRun();
      stamps_.stampAll();
      uncleared_ = prepareGlowObject(scene, object, view);
    }
    run_.push_back(&face);
  }

  // Before a point is put back that may make a glow marker. The bands are cut over the rows
  // the run's faces reach.
  void drawRun() {
    if (run_.empty()) return clearAtOnce();
    float top = INFINITY, bottom = -INFINITY;
    for (const Face* face : run_) {
      for (const Vertex* v : face->Vert) {
        top = std::min(top, v->ScreenY), bottom = std::max(bottom, v->ScreenY);
      }
    }
    const float lastRow = static_cast<float>(XELK_ChunkyHeight - 1);
    const int32_t first = truncToInt32(std::clamp(top, 0.0f, lastRow));
    const int32_t end = truncToInt32(std::clamp(bottom, 0.0f, lastRow)) + 1;
    BandedPass pass(XELK_ChunkyHeight, first, end);
    if (!pass.kept()) clearAtOnce();
    for (Face* face : run_) XELK_RenderFace(face);
    run_.clear();
    const uint32_t bands = bandedFaces().bands();
    stamps_.useBands(bands);
    const std::vector<int32_t>& starts = bandedFaces().bandStarts();
    // The rows the faces reach, with a margin, are cleared by their bands; the others beside.
    FacesRows reached{uncleared_, first - kRowMargin, end + kRowMargin};
    if (uncleared_ != nullptr) besideNextRun(&clearOutside, &reached);
    pass.draw([&](uint32_t band, auto&& paint) {
      if (uncleared_ != nullptr) {
        const bool last = size_t{band} + 2 == starts.size();
        clearGlowDistances(*uncleared_, std::max(starts[band], reached.first),
                           std::min(last ? INT32_MAX : starts[band + 1], reached.end));
      }
      GlowStampList* const before = keptGlowStamps;
      keptGlowStamps = &stamps_.band(band);
      paint();
      keptGlowStamps = before;
    });
    finishBesideWork();
    uncleared_ = nullptr;
  }

 private:
  // Rows a little beyond those of the faces' corners, which hold every row the faces draw.
  static constexpr int32_t kRowMargin = 2;

  // A buffer's rows first .. end - 1, which the bands clear.
  struct FacesRows {
    GlowDistBuffer* buffer;
    int32_t first, end;
  };

  static void clearOutside(void* rows) {
    const FacesRows& r = *static_cast<const FacesRows*>(rows);
    clearGlowDistances(*r.buffer, 0, r.first);
    clearGlowDistances(*r.buffer, r.end, INT32_MAX);
  }

  void clearAtOnce() {
    if (uncleared_ != nullptr) clearGlowDistances(*uncleared_, 0, INT32_MAX);
    uncleared_ = nullptr;
  }

  KeptGlowStamps& stamps_;
  std::vector<Face*> run_;
  GlowDistBuffer* uncleared_ = nullptr;  // readied for the run, its distances still to clear
};

// A point's visibility: its marker still there is put back and it shows, else it is hidden.
template <class Point>
void testPoint(DeepEntry& entry, const Point& point, GlowFaceRuns& runs) {
  if (mayBeGlowMarker(point.SavedPixel)) runs.drawRun();
  if (!unmarkIfVisible(chunkyIndex(point.ScreenX, point.ScreenY), point.SavedPixel)) {
    entry.Type = kEntryHidden;
  }
}

}  // namespace

void runCollectedEntries(Scene& scene, XView& view, const PostEntries& post) {
  GlowFaceRuns runs;
  for (DeepEntry* entry = post.end(); entry != post.begin();) {
    --entry;
    switch (entry->Type) {
      case kEntryLight:
        testPoint(*entry, *static_cast<const LightEntity*>(entry->Item), runs);
        break;
      case kEntryEffectVertex:
        testPoint(*entry, entryVertex(*entry), runs);
        break;
      case kEntryGlowFace:
        runs.add(scene, *static_cast<Face*>(entry->Item), view);
        break;
      default:
        break;
    }
  }
}

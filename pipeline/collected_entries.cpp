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
// a later face walks, and ends the run before it.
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
      prepareGlowObject(scene, object, view);
    }
    run_.push_back(&face);
  }

  // Before a point is put back that may make a glow marker. The bands are cut over the rows
  // the run's faces reach.
  void drawRun() {
    if (run_.empty()) return;
    float top = INFINITY, bottom = -INFINITY;
    for (const Face* face : run_) {
      for (const Vertex* v : face->Vert) {
        top = std::min(top, v->ScreenY), bottom = std::max(bottom, v->ScreenY);
      }
    }
    const float lastRow = static_cast<float>(XELK_ChunkyHeight - 1);
    BandedPass pass(XELK_ChunkyHeight, truncToInt32(std::clamp(top, 0.0f, lastRow)),
                    truncToInt32(std::clamp(bottom, 0.0f, lastRow)) + 1);
    for (Face* face : run_) XELK_RenderFace(face);
    run_.clear();
    stamps_.useBands(bandedFaces().bands());
    pass.draw([this](uint32_t band, auto&& paint) {
      GlowStampList* const before = keptGlowStamps;
      keptGlowStamps = &stamps_.band(band);
      paint();
      keptGlowStamps = before;
    });
  }

 private:
  KeptGlowStamps& stamps_;
  std::vector<Face*> run_;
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

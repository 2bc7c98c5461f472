#include "pipeline/collected_entries.h"

#include <cstdint>

#include "pipeline/deep_entry_type.h"
#include "pipeline/glow_stamps.h"
#include "pipeline/glow_steps.h"
#include "pipeline/render_threads.h"
#include "pipeline/visibility_markers.h"
#include "xelk/entity.h"
#include "xelk/render.h"
#include "xelk/scene.h"

namespace {

// The corner an effect-vertex entry names.
Vertex& entryVertex(const DeepEntry& entry) {
  return *static_cast<Face*>(entry.Item)->Vert[static_cast<uint32_t>(entry.Depth)];
}

// The glow stamps kept while it lives, then stamped.
class KeptStampsScope {
 public:
  explicit KeptStampsScope(KeptGlowStamps& stamps) : stamps_(stamps) { keptGlowStamps = &stamps; }
  ~KeptStampsScope() {
    keptGlowStamps = nullptr;
    stamps_.stampAll();
  }
  KeptStampsScope(const KeptStampsScope&) = delete;
  KeptStampsScope& operator=(const KeptStampsScope&) = delete;

 private:
  KeptGlowStamps& stamps_;
};

}  // namespace

// A glowing object's first face of the frame may clear, exchange or free the buffers and scale
// the mask the kept stamps go to: they are stamped before it.
void runCollectedEntries(Scene& scene, XView& view, const PostEntries& post) {
  KeptGlowStamps& stamps = glowStamps();
  const KeptStampsScope keep(stamps);
  for (DeepEntry* entry = post.end(); entry != post.begin();) {
    --entry;
    switch (entry->Type) {
      case kEntryLight: {
        const auto& light = *static_cast<const LightEntity*>(entry->Item);
        if (!unmarkIfVisible(chunkyIndex(light.ScreenX, light.ScreenY), light.SavedPixel)) {
          entry->Type = kEntryHidden;
        }
        break;
      }
      case kEntryEffectVertex: {
        const Vertex& v = entryVertex(*entry);
        if (!unmarkIfVisible(chunkyIndex(v.ScreenX, v.ScreenY), v.SavedPixel)) {
          entry->Type = kEntryHidden;
        }
        break;
      }
      case kEntryGlowFace: {
        auto* face = static_cast<Face*>(entry->Item);
        auto& object = *static_cast<ObjectEntity*>(face->Owner);
        if (!glowObjectPrepared(object)) {
          stamps.stampAll();
          prepareGlowObject(scene, object, view);
        }
        XELK_RenderFace(face);
        break;
      }
      default:
        break;
    }
  }
}

#include "pipeline/collected_entries.h"

#include <cstdint>

#include "pipeline/deep_entry_type.h"
#include "pipeline/glow_steps.h"
#include "pipeline/visibility_markers.h"
#include "xelk/entity.h"
#include "xelk/render.h"
#include "xelk/scene.h"

namespace {

// The corner an effect-vertex entry names.
Vertex& entryVertex(const DeepEntry& entry) {
  return *static_cast<Face*>(entry.Item)->Vert[static_cast<uint32_t>(entry.Depth)];
}

}  // namespace

void runCollectedEntries(Scene& scene, XView& view, const PostEntries& post) {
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
        prepareGlowObject(scene, *static_cast<ObjectEntity*>(face->Owner), view);
        XELK_RenderFace(face);
        break;
      }
      default:
        break;
    }
  }
}

#include "xelk/deep_buffer.h"

#include <algorithm>
#include <cstdint>

#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

struct Capacities {
  uint64_t deep = 0;
  uint64_t post = 0;
};

// What one entity can add to each buffer in a frame, whatever its visibility.
void count(const Entity& entity, Capacities& sum) {
  switch (entity.Kind) {
    case XELK_KindObject:
    case XELK_KindMorph: {
      const auto& object = static_cast<const ObjectEntity&>(entity);
      sum.deep += object.FaceCount;
      if (object.SurfaceFlags & SFLightEffect) sum.post += object.VertexCount;
      if (object.SurfaceFlags & SFGlow) sum.post += object.FaceCount;
      break;
    }
    case XELK_KindLight:
      sum.deep += 1;
      sum.post += 1;
      break;
    case XELK_KindVolume: {
      const auto& volume = static_cast<const VolumeEntity&>(entity);
      uint32_t slices = 0;
      for (uint32_t res : volume.VolumeRes) slices = std::max(slices, res);
      sum.deep += 2 * uint64_t{slices};
      break;
    }
    default:
      break;
  }
}

// A buffer of capacity + 2 entries, or null when that many cannot be counted in 32 bits.
DeepEntry* newEntries(uint64_t capacity) {
  if (capacity + 2 > UINT32_MAX) return nullptr;
  return static_cast<DeepEntry*>(XELK_calloc(static_cast<uint32_t>(capacity + 2), sizeof(DeepEntry)));
}

}  // namespace

uint32_t XELK_AllocDeepBuffer(Scene* scene) {
  if (scene == nullptr) return 0;
  XELK_FreeDeepBuffer(scene);
  Capacities sum;
  for (const Entity* e = scene->Entities; e != nullptr; e = e->Next) count(*e, sum);
  // Counts beyond 32 bits cannot be held; such a scene gets no buffers and capacities of 0.
  scene->DeepCapacity = sum.deep + 2 > UINT32_MAX ? 0 : static_cast<uint32_t>(sum.deep);
  scene->PostCapacity = sum.post + 2 > UINT32_MAX ? 0 : static_cast<uint32_t>(sum.post);
  scene->DeepBuffer = newEntries(sum.deep);
  if (scene->DeepBuffer == nullptr) return 0;
  scene->PostBuffer = newEntries(sum.post);
  return scene->PostBuffer != nullptr ? 1 : 0;
}

void XELK_FreeDeepBuffer(Scene* scene) {
  if (scene == nullptr) return;
  XELK_free(scene->DeepBuffer);
  XELK_free(scene->PostBuffer);
  scene->DeepBuffer = nullptr;
  scene->PostBuffer = nullptr;
}

#include "xelk/scene_transform.h"

#include <algorithm>
#include <cstdint>

#include "pipeline/clip_code.h"
#include "pipeline/deep_entry_type.h"
#include "pipeline/light_transform.h"
#include "pipeline/object_transform.h"
#include "pipeline/publish_render_state.h"
#include "pipeline/render_threads.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/scene.h"
#include "xelk/transform.h"
#include "xelk/volume.h"

namespace {

// Appends entries to the depth list while it has room: a scene whose entities grew without a
// new buffer loses the entries beyond its capacity rather than writing past the buffer.
class DepthList {
 public:
  explicit DepthList(Scene& scene)
      : entries_(scene.DeepBuffer), room_(scene.DeepBuffer != nullptr ? scene.DeepCapacity : 0) {}
  // A list of its own over `room` entries.
  DepthList(DeepEntry* entries, uint32_t room) : entries_(entries), room_(room) {}
  void add(uint32_t type, float depth, void* item) {
    if (count_ < room_) entries_[count_++] = {type, depth, item};
  }
  void add(const DeepEntry& entry) { add(entry.Type, entry.Depth, entry.Item); }
  uint32_t count() const { return count_; }

 private:
  DeepEntry* entries_;
  uint32_t room_;
  uint32_t count_ = 0;
};

// Culls each face on its corners' clip codes, marks the faces that need clipping, gives each its
// depth, rejects the faces turned away unless the surface is two-sided, and adds the rest.
void faceLoop(ObjectEntity& object, uint32_t type, bool rejectBackFaces, DepthList& list) {
  const float third = 1.0f / 3.0f;
  const bool behindAll = (object.SurfaceFlags & SFBehind) != 0;
  for (uint32_t i = 0; i < object.FaceCount; ++i) {
    Face& face = object.Faces[i];
    const Vertex& v0 = *face.Vert[0];
    const Vertex& v1 = *face.Vert[1];
    const Vertex& v2 = *face.Vert[2];
    if ((v0.ClipCode & v1.ClipCode & v2.ClipCode) != 0) continue;  // beyond one plane
    auto flags = static_cast<uint32_t>(face.FaceFlags);
    flags = (v0.ClipCode | v1.ClipCode | v2.ClipCode) != 0 ? flags | kFaceNeedsClipping
                                                             : flags & ~kFaceNeedsClipping;
    face.FaceFlags = static_cast<int32_t>(flags);
    const float sum = v0.CamPos[2] + v1.CamPos[2] + v2.CamPos[2];
    face.Depth = behindAll ? sum * third + 32767.0f : sum * third;
    if (rejectBackFaces && !((v0.ScreenX - v1.ScreenX) * (v2.ScreenY - v1.ScreenY) >
                             (v2.ScreenX - v1.ScreenX) * (v0.ScreenY - v1.ScreenY))) {
      continue;
    }
    list.add(type, face.Depth, &face);
  }
}

void transformObject(const Scene& scene, ObjectEntity& object, DepthList& list) {
  if (object.SurfaceFlags & (SFEnv | SFGur)) {
    XELK_TransformObjectVN(&object);
  } else {
    XELK_TransformObjectV(&object);
  }
  if ((scene.Flags & SceneShadows) && (object.SurfaceFlags & SFCastShadows)) {
    XELK_TransformFaceNormals(&object);
  }
  object.SurfaceFlags &= ~SFGlowMaskScaled;
  if (object.Faces != nullptr) {
    faceLoop(object, kEntryFace, (object.SurfaceFlags & SFTwoSided) == 0, list);
  }
}

void transformLight(LightEntity& light, DepthList& list) {
  XELK_TransformLight(&light);
  if ((light.LightFlags & kLightClipBits) == 0) list.add(kEntryLight, light.CamZ, &light);
}

// The stack seen most nearly edge-on, its corners transformed by position alone; both sides of
// a slice are drawn.
void transformVolume(VolumeEntity& volume, DepthList& list) {
  useVolumeStack(volume, chooseVolumeStack(volume));
  if (volume.Vertices != nullptr) XELK_TransformObjectV(&volume);
  if (volume.Faces != nullptr) faceLoop(volume, kEntryVolumeFace, false, list);
}

// One entity's transform, adding its entries to the list.
void transformEntity(const Scene& scene, Entity& entity, DepthList& list) {
  switch (entity.Kind) {
    case XELK_KindObject:
    case XELK_KindMorph:
      transformObject(scene, static_cast<ObjectEntity&>(entity), list);
      break;
    case XELK_KindLight:
      transformLight(static_cast<LightEntity&>(entity), list);
      break;
    case XELK_KindVolume:
      transformVolume(static_cast<VolumeEntity&>(entity), list);
      break;
    default:
      break;
  }
}

bool isObject(const Entity& entity) {
  return entity.Kind == XELK_KindObject || entity.Kind == XELK_KindMorph;
}

// The most entries an entity may add: one per face, one for a light, two per slice of a
// volume's largest stack (the stack it uses is chosen by its transform).
uint32_t roomOf(const Entity& entity) {
  switch (entity.Kind) {
    case XELK_KindObject:
    case XELK_KindMorph: {
      const auto& object = static_cast<const ObjectEntity&>(entity);
      return object.Faces != nullptr ? object.FaceCount : 0;
    }
    case XELK_KindLight:
      return 1;
    case XELK_KindVolume: {
      uint32_t slices = 0;
      for (uint32_t res : static_cast<const VolumeEntity&>(entity).VolumeRes) {
        slices = std::max(slices, res);
      }
      return static_cast<uint32_t>(std::min<uint64_t>(2 * uint64_t{slices}, UINT32_MAX));
    }
    default:
      return 0;
  }
}

// The visible entities' transforms on the render threads: each object (its vertices and faces
// are its own) on one thread into entries of its own, the lights and volumes on the calling
// thread; then every entity's entries appended to the depth list in the entities' order, as one
// thread appends them.
void transformOnThreads(Scene& scene, BandWorkers& workers, DepthList& list) {
  SceneTransformScratch& scratch = sceneTransformScratch();
  scratch.reached.clear();
  scratch.objects.clear();
  uint64_t slots = 0;
  for (Entity* entity = scene.Entities; entity != nullptr; entity = entity->Next) {
    if ((entity->Flags & EFVisible) == 0) continue;
    if (isObject(*entity)) scratch.objects.push_back(static_cast<uint32_t>(scratch.reached.size()));
    scratch.reached.push_back({entity, slots, 0});
    slots += roomOf(*entity);
  }
  scratch.entries.resize(slots);
  auto transform = [&](SceneTransformScratch::Reached& r) {
    DepthList own(scratch.entries.data() + r.first, roomOf(*r.entity));
    transformEntity(scene, *r.entity, own);
    r.count = own.count();
  };
  for (SceneTransformScratch::Reached& r : scratch.reached) {
    if (!isObject(*r.entity)) transform(r);
  }
  auto object = [&](uint32_t i) { transform(scratch.reached[scratch.objects[i]]); };
  workers.run(static_cast<uint32_t>(scratch.objects.size()), object);
  for (const SceneTransformScratch::Reached& r : scratch.reached) {
    for (uint32_t i = 0; i < r.count; ++i) list.add(scratch.entries[r.first + i]);
  }
}

}  // namespace

void XELK_TransformScene(Scene* scene, Entity* camera, XView* view) {
  if (scene == nullptr || camera == nullptr || view == nullptr) return;
  XELK_PublishRenderState(scene, static_cast<CameraEntity*>(camera), view);
  XELK_CalcTransMatrices(scene, camera);
  DepthList list(*scene);
  BandWorkers& workers = renderWorkers();
  if (workers.threads() > 1) {
    transformOnThreads(*scene, workers, list);
  } else {
    for (Entity* entity = scene->Entities; entity != nullptr; entity = entity->Next) {
      if ((entity->Flags & EFVisible) != 0) transformEntity(*scene, *entity, list);
    }
  }
  scene->DeepCount = list.count();
  XELK_SortDeepBuffer(scene);
}

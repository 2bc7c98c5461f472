// Loading a scene: the source, the new scene with its camera, the chunks, then the links and
// tables; any failure frees everything made so far.
#include "files/chunk_source.h"
#include "files/scene_links.h"
#include "files/scene_reader.h"
#include "platform/boolean_tag.h"
#include "xelk/entity.h"
#include "xelk/lights.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_file.h"
#include "xelk/scene_ops.h"

namespace {

// Builds a scene in fixed steps: a bare scene with its camera, the chunks read into it by
// SceneReader, then linkScene, which turns the names the reader gathered into pointers. Linking
// has to wait until reading is done, because a name may refer to a record further on. The fault
// starts as "no source", is overwritten with the reason of a failure, and is reset on success.
constexpr float kDefaultNearPlane = 1.0f;
constexpr float kDefaultFarPlane = 32768.0f;

template <typename Pointer>
Pointer tagPointer(uint32_t tag, const TagItem* tags) {
  return reinterpret_cast<Pointer>(GetTagData(tag, 0, tags));
}

Scene* newScene(Palette* palette) {
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  if (scene == nullptr) return nullptr;
  // The camera must exist before any chunk is read, since a camera's entity record selects it
  // instead of making one.
  scene->Camera = static_cast<CameraEntity*>(XELK_calloc(1, sizeof(CameraEntity)));
  if (scene->Camera == nullptr) {
    XELK_free(scene);
    return nullptr;
  }
  scene->Camera->Kind = XELK_KindCamera;
  // These planes hold unless the file changes them.
  scene->NearPlane = kDefaultNearPlane;
  scene->FarPlane = kDefaultFarPlane;
  scene->Palette = palette;
  return scene;
}

Scene* load(ChunkSource& source, const TagItem* tags, SceneFileFault& fault) {
  auto* palette = tagPointer<Palette*>(XELKT_LoadPalette, tags);
  // Checked before the scene is made, so there is nothing to free yet.
  if (source.failed()) {
    fault = {0, 0, source.reason()};
    return nullptr;
  }
  Scene* scene = newScene(palette);
  if (scene == nullptr) {
    fault = {0, 0, SFROutOfMemory};
    return nullptr;
  }
  const MapRequest maps{scene, tagPointer<MapHookFunction>(XELKT_LoadMapHook, tags),
                        booleanTag(XELKT_LoadMapNamesOnly, tags)};
  SceneReader reader(scene, source, maps);
  if (!source.begin()) fault = {0, 0, source.reason()};
  // A failed begin shows up here as a failed source, which skips the chunks and keeps the reason
  // just stored.
  const bool read = !source.failed() && reader.readChunks(fault);
  source.close();
  if (read && linkScene(scene, reader.names(), palette, fault)) return scene;
  // The Gouraud shade table is not the scene's: the host would free it beside the scene.
  XELK_FreeGouraudShadeLUT(scene);
  XELK_FreeScene(scene);
  return nullptr;
}

}  // namespace

Scene* XELK_LoadSceneA(const TagItem* tags) {
  int32_t unused = 0;
  int32_t* error = tagPointer<int32_t*>(XELKT_LoadError, tags);
  if (error == nullptr) error = &unused;
  // Stands in when the host passes no fault, so the steps below can write one without a test.
  SceneFileFault unusedFault{};
  auto* fault = tagPointer<SceneFileFault*>(XELKT_LoadFault, tags);
  if (fault == nullptr) fault = &unusedFault;
  *fault = {0, 0, SFRNoSource};
  Scene* scene = nullptr;
  if (const auto* name = tagPointer<const char*>(XELKT_LoadFileName, tags)) {
    ChunkSource source(name);
    scene = load(source, tags, *fault);
  } else if (const auto* memory = tagPointer<const uint8_t*>(XELKT_LoadBuffer, tags)) {
    ChunkSource source(memory);
    scene = load(source, tags, *fault);
  }
  if (scene != nullptr) *fault = {0, 0, SFRNone};
  *error = scene != nullptr ? 0 : -1;
  return scene;
}

// The first and last keyed frames of a scene: its motion tracks only.
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/keyframe.h"
#include "xelk/scene.h"

namespace {

// The key that `better` prefers among the chosen end of every motion track, entities in list
// order and then the camera; the first found wins a tie.
template <typename End, typename Better>
Keyframe* sceneKey(const Scene* scene, End end, Better better) {
  if (scene == nullptr) return nullptr;
  Keyframe* chosen = nullptr;
  const auto consider = [&](const Entity* entity) {
    Keyframe* key = end(entity->EntityKeys);
    if (key != nullptr && (chosen == nullptr || better(key->Frame, chosen->Frame))) chosen = key;
  };
  for (const Entity* entity = scene->Entities; entity != nullptr; entity = entity->Next) consider(entity);
  if (scene->Camera != nullptr) consider(scene->Camera);
  return chosen;
}

}  // namespace

Keyframe* XELK_GetFirstSceneKeyframe(Scene* scene) {
  return sceneKey(
      scene, [](const KeyframeTrack& track) { return track.First; },
      [](uint32_t frame, uint32_t best) { return frame < best; });
}

Keyframe* XELK_GetLastSceneKeyframe(Scene* scene) {
  return sceneKey(
      scene, [](const KeyframeTrack& track) { return track.Last; },
      [](uint32_t frame, uint32_t best) { return frame > best; });
}

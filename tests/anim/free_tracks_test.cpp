// Freeing a scene frees the keys of every track of every entity and camera, and the morph
// forms; keys that a removed form took out of its track stay with the caller. Checked by the
// counting heap in every build, and by LeakSanitizer in the sanitizer build.
#include <gtest/gtest.h>

#include "tests/anim/entity_fixture.h"
#include "tests/support/counting_heap.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/keyframe.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace {

using namespace xelk::test;

// Two keys on every track the entity's kind carries.
void keyEveryTrack(Entity* entity) {
  for (uint32_t frame : {0u, 10u}) {
    newValueKey(XELK_NewEntityKFA, XELKT_EntityKFEntity, entity, frame, {});
    switch (entity->Kind) {
      case XELK_KindMorph: {
        auto* morph = static_cast<MorphEntity*>(entity);
        newMorphKey(morph, frame, frame == 0 ? morph->Forms : morph->Forms->Next, KFInterpolate);
        [[fallthrough]];
      }
      case XELK_KindObject:
      case XELK_KindVolume:
        newValueKey(XELK_NewGlowKFA, XELKT_GlowKFEntity, entity, frame, {1.0f, 2.0f});
        break;
      case XELK_KindLight:
        newValueKey(XELK_NewIntensityKFA, XELKT_IntensityKFEntity, entity, frame, {0.5f});
        break;
      case XELK_KindCamera:
        newValueKey(XELK_NewFOVKFA, XELKT_FOVKFEntity, entity, frame, {45.0f});
        break;
      default:
        break;
    }
  }
}

TEST(FreeTracks, FreeSceneFreesEveryTracksKeysAndTheMorphForms) {
  CountingHeap heap;
  auto* object = newEntity<ObjectEntity>(XELK_KindObject);
  object->Name = heapString("object");
  MorphEntity* morph = newMorph(3);
  morph->Name = heapString("morph");
  addFlatForm(morph, "rest", 0.0f);
  addFlatForm(morph, "stretched", 2.0f);
  MorphForm* spare = addFlatForm(morph, "spare", 4.0f);
  const TagItem lightTags[] = {{XELKT_EntityKind, XELK_KindLight}, {TAG_DONE, 0}};
  const TagItem volumeTags[] = {{XELKT_EntityKind, XELK_KindVolume}, {TAG_DONE, 0}};
  Entity* light = XELK_NewEntityA(lightTags);
  Entity* volume = XELK_NewEntityA(volumeTags);
  ASSERT_NE(light, nullptr);
  ASSERT_NE(volume, nullptr);
  auto* camera = newEntity<CameraEntity>(XELK_KindCamera);
  Scene* scene = newScene({object, morph, light, volume}, camera);
  for (Entity* entity : std::initializer_list<Entity*>{object, morph, light, volume, camera}) keyEveryTrack(entity);

  // A key of the spare form, then the form removed: the key is the caller's from then on.
  Keyframe* spareKey = newMorphKey(morph, 20, spare, KFInterpolate);
  XELK_RemoveMorphForm(morph, spare);
  XELK_SetSceneFrame(scene, 5);

  XELK_FreeScene(scene);
  EXPECT_TRUE(heap.isLive(spareKey));
  XELK_DeleteMorphKFA(spareKey, nullptr);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

TEST(FreeTracks, FreeEntityFreesTheShapeKeysBeforeTheFormsThatWouldUnlinkThem) {
  CountingHeap heap;
  MorphEntity* morph = newMorph(2);
  MorphForm* only = addFlatForm(morph, "only", 1.0f);
  newMorphKey(morph, 0, only, 0);
  newMorphKey(morph, 5, only, KFInterpolate);
  XELK_FreeEntity(nullptr, morph);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

}  // namespace

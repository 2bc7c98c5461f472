/*
 * Builds small scenes by hand from zero-filled records and checks how the scene operations create,
 * unlink, merge and free them. The helpers fill the links and counts those operations read, and
 * listOf and chain turn linked lists into vectors so that order can be compared in one step. Tests
 * of ownership install a CountingHeap before their first allocation and ask at the end whether
 * each block was freed exactly once.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "tests/support/counting_heap.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace {

// Takes the record zero-filled from the engine heap, so a pointer the test does not set is null.
// The name gets a block of its own, one byte longer than its text for the terminator, because the
// tests expect the freeing functions to release both.
template <typename Record>
Record* newRecord(uint32_t kind, const char* name = nullptr) {
  auto* record = static_cast<Record*>(XELK_calloc(1, sizeof(Record)));
  record->Kind = kind;
  if (name != nullptr) {
    record->Name = static_cast<char*>(XELK_malloc(static_cast<uint32_t>(std::strlen(name) + 1)));
    std::strcpy(record->Name, name);
  }
  return record;
}

void* block(uint32_t size = 64) { return XELK_malloc(size); }

// Three motion keys linked through Next.
void giveKeys(Entity* entity) {
  Keyframe* previous = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* key = static_cast<Keyframe*>(XELK_calloc(1, sizeof(Keyframe) + 9 * sizeof(float)));
    key->Prev = previous;
    key->Frame = static_cast<uint32_t>(10 * i);
    if (previous != nullptr) previous->Next = key;
    if (entity->EntityKeys.First == nullptr) entity->EntityKeys.First = key;
    entity->EntityKeys.Last = previous = key;
  }
}

// link holds the address of the pointer to fill next: first the scene's Entities, then the Next of
// the entity just added. The head needs no special case, argument order becomes list order, and no
// arguments leave Entities null with a count of 0.
Scene* newScene(std::initializer_list<Entity*> entities) {
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  Entity** link = &scene->Entities;
  for (Entity* entity : entities) {
    *link = entity;
    link = &entity->Next;
    ++scene->EntityCount;
  }
  return scene;
}

std::vector<Entity*> listOf(const Scene* scene) {
  std::vector<Entity*> list;
  for (Entity* e = scene->Entities; e != nullptr; e = e->Next) list.push_back(e);
  return list;
}

TEST(NewEntity, MakesNamedVisibleLightsAndVolumesAtTheHeadOfTheScene) {
  struct Case {
    uint32_t kind;
    const char* name;
  };
  for (const Case& c : {Case{XELK_KindLight, "light"}, Case{XELK_KindVolume, "volume"}}) {
    Entity* existing = newRecord<ObjectEntity>(XELK_KindObject);
    Scene* scene = newScene({existing});
    const TagItem tags[] = {{XELKT_EntityKind, c.kind},
                            {XELKT_EntityScene, reinterpret_cast<uintptr_t>(scene)},
                            {TAG_DONE, 0}};
    Entity* entity = XELK_NewEntityA(tags);
    ASSERT_NE(entity, nullptr) << c.kind;
    EXPECT_EQ(entity->Kind, c.kind);
    EXPECT_STREQ(entity->Name, c.name);
    EXPECT_EQ(entity->Flags, EFVisible);
    EXPECT_EQ(entity->Scale[0], 0.0f);
    EXPECT_EQ(entity->Parent, nullptr);
    EXPECT_EQ(listOf(scene), (std::vector<Entity*>{entity, existing}));
    EXPECT_EQ(scene->EntityCount, 2u);
    if (c.kind == XELK_KindLight) {
      EXPECT_EQ(static_cast<LightEntity*>(entity)->LightFlags, 0u);
    }
    XELK_FreeScene(scene);
  }
}

TEST(NewEntity, OtherKindsOrNoKindMakeNothing) {
  Scene* scene = newScene({});
  // Object, morph and camera are kinds with records of their own, yet asking for them here must
  // give null and leave the scene empty.
  for (uint32_t kind : {0u, uint32_t{XELK_KindObject}, uint32_t{XELK_KindMorph},
                        uint32_t{XELK_KindCamera}, 5u}) {
    const TagItem tags[] = {{XELKT_EntityKind, kind},
                            {XELKT_EntityScene, reinterpret_cast<uintptr_t>(scene)},
                            {TAG_DONE, 0}};
    EXPECT_EQ(XELK_NewEntityA(tags), nullptr) << kind;
  }
  const TagItem noKind[] = {{XELKT_EntityScene, reinterpret_cast<uintptr_t>(scene)},
                            {TAG_DONE, 0}};
  EXPECT_EQ(XELK_NewEntityA(noKind), nullptr);
  EXPECT_EQ(XELK_NewEntityA(nullptr), nullptr);
  EXPECT_EQ(scene->Entities, nullptr);
  EXPECT_EQ(scene->EntityCount, 0u);
  XELK_FreeScene(scene);
}

TEST(NewEntity, WithoutASceneTheEntityBelongsToTheCaller) {
  const TagItem tags[] = {{XELKT_EntityKind, XELK_KindLight}, {TAG_DONE, 0}};
  Entity* light = XELK_NewEntityA(tags);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->Next, nullptr);
  XELK_FreeEntity(nullptr, light);
}

TEST(RemoveEntity, ChildrenAndTheCameraLoseTheRemovedParent) {
  CountingHeap heap;
  Entity* parent = newRecord<ObjectEntity>(XELK_KindObject, "parent");
  Entity* child = newRecord<LightEntity>(XELK_KindLight);
  Entity* other = newRecord<Entity>(77);
  Entity* grandchild = newRecord<ObjectEntity>(XELK_KindObject);
  child->Parent = parent;
  grandchild->Parent = child;
  other->Parent = parent;
  // The parent sits between its two children, so clearing Parent only on the entities before it,
  // or only on those after it, would fail the checks below.
  Scene* scene = newScene({child, parent, other, grandchild});
  scene->Camera = newRecord<CameraEntity>(XELK_KindCamera);
  // The camera is held outside the Entities list, so a walk over that list alone would leave its
  // Parent pointing at a freed record.
  scene->Camera->Parent = parent;

  XELK_RemoveEntity(scene, parent);
  EXPECT_EQ(listOf(scene), (std::vector<Entity*>{child, other, grandchild}));
  EXPECT_EQ(scene->EntityCount, 3u);
  EXPECT_EQ(child->Parent, nullptr);
  EXPECT_EQ(other->Parent, nullptr);
  EXPECT_EQ(grandchild->Parent, child);
  EXPECT_EQ(scene->Camera->Parent, nullptr);

  XELK_RemoveEntity(scene, grandchild);  // the tail
  XELK_RemoveEntity(scene, child);       // the head
  EXPECT_EQ(listOf(scene), (std::vector<Entity*>{other}));
  EXPECT_EQ(scene->EntityCount, 1u);
  XELK_FreeScene(scene);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

TEST(RemoveEntity, AnEntityOutsideTheSceneIsLeftAlone) {
  CountingHeap heap;
  Entity* member = newRecord<ObjectEntity>(XELK_KindObject);
  Scene* scene = newScene({member});
  Entity outsider{};  // on the stack: the heap would count a free of it
  outsider.Kind = XELK_KindObject;
  // member names the outsider as its parent, so the test also catches a call that clears Parent
  // links for an entity that is not in the list.
  member->Parent = &outsider;
  XELK_RemoveEntity(scene, &outsider);
  XELK_RemoveEntity(scene, nullptr);
  EXPECT_EQ(listOf(scene), (std::vector<Entity*>{member}));
  EXPECT_EQ(scene->EntityCount, 1u);
  EXPECT_EQ(member->Parent, &outsider);
  member->Parent = nullptr;
  XELK_FreeScene(scene);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

// Records of types this test does not know, linked through their first word.
template <typename Record>
Record* linkedBlocks(int count, std::vector<void*>& made) {
  // The list is built from tail to head: each new record points at the previous head. Putting it
  // at the front of made keeps that vector in list order.
  void* head = nullptr;
  for (int i = 0; i < count; ++i) {
    void** record = static_cast<void**>(XELK_calloc(2, sizeof(void*)));
    record[0] = head;
    head = record;
    made.insert(made.begin(), record);
  }
  return static_cast<Record*>(head);
}

// Reads the first word of each record as its link, so it fits only types whose next pointer comes
// first.
template <typename Record>
std::vector<void*> chain(Record* head) {
  std::vector<void*> list;
  for (void* r = head; r != nullptr; r = *static_cast<void**>(r)) list.push_back(r);
  return list;
}

TEST(AddEntities, EveryListOfTheOtherSceneFollowsTheScenesOwnInOrder) {
  CountingHeap heap;
  Entity* a = newRecord<ObjectEntity>(XELK_KindObject);
  Entity* b = newRecord<LightEntity>(XELK_KindLight);
  Entity* c = newRecord<ObjectEntity>(XELK_KindObject);
  Entity* d = newRecord<Entity>(9);
  Scene* scene = newScene({a, b});
  Scene* other = newScene({c, d});
  std::vector<void*> maps, effects, glows;
  scene->Maps = linkedBlocks<Map>(2, maps);
  other->Maps = linkedBlocks<Map>(3, maps);
  // The scene has no light effects or glow buffers of its own: the other's become its lists.
  other->LightEffects = linkedBlocks<LightEffect>(2, effects);
  other->GlowBuffers = linkedBlocks<GlowDistBuffer>(1, glows);
  LUT* ownLUT = static_cast<LUT*>(XELK_calloc(1, sizeof(LUT)));
  LUT* otherLUT = static_cast<LUT*>(XELK_calloc(1, sizeof(LUT)));
  ownLUT->UseCount = otherLUT->UseCount = 1;
  scene->LUTs = ownLUT;
  other->LUTs = otherLUT;
  // Each linkedBlocks call puts its records at the front, so after 2 and then 3 maps, entries 0 to
  // 2 are the other scene's and 3 and 4 the scene's own. The scene's own come first in the merged
  // list, hence 3, 4, 0, 1, 2.
  const std::vector<void*> expectedMaps = {maps[3], maps[4], maps[0], maps[1], maps[2]};

  EXPECT_EQ(XELK_AddEntities(scene, other), 1u);
  EXPECT_EQ(listOf(scene), (std::vector<Entity*>{a, b, c, d}));
  EXPECT_EQ(scene->EntityCount, 4u);
  EXPECT_EQ(chain(scene->Maps), expectedMaps);
  EXPECT_EQ(chain(scene->LightEffects), effects);
  EXPECT_EQ(chain(scene->GlowBuffers), glows);
  EXPECT_EQ(chain(scene->LUTs), (std::vector<void*>{ownLUT, otherLUT}));
  EXPECT_EQ(other->Entities, c);  // left pointing at what moved
  EXPECT_EQ(other->EntityCount, 2u);

  // These records are only two pointers long, not whole maps, effects or glow buffers, so the
  // lists are taken off the scene and the test frees the blocks itself.
  scene->Maps = nullptr;
  scene->LightEffects = nullptr;
  scene->GlowBuffers = nullptr;
  for (auto* list : {&maps, &effects, &glows}) {
    for (void* record : *list) XELK_free(record);
  }
  // Only the Scene record of other is freed, because its entities and LUT now hang in scene;
  // XELK_FreeScene on both would free them twice.
  XELK_free(other);
  XELK_FreeScene(scene);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

// An object of every owned part, a volume with its eight buffers, a light, a camera and a bare
// entity, each with a name and keys: freeing them leaves nothing behind.
TEST(FreeEntity, FreesEverythingTheEntityOwns) {
  CountingHeap heap;
  auto* object = newRecord<ObjectEntity>(XELK_KindObject, "object");
  object->Vertices = static_cast<Vertex*>(block(4 * sizeof(Vertex)));
  object->Edges = static_cast<Edge*>(block());
  object->Faces = static_cast<Face*>(block(sizeof(Face)));
  // This flag makes EnvTexels the object's own; without it the block below would stay live and
  // fail the final check.
  object->SurfaceFlags = SFDLS;
  object->EnvTexels = static_cast<uint8_t*>(block());
  object->TransTable = static_cast<uint8_t*>(block(65536));
  object->GlowMask = static_cast<uint8_t*>(block(65536));
  auto* morph = newRecord<MorphEntity>(XELK_KindMorph, "morph");
  morph->Vertices = static_cast<Vertex*>(block(sizeof(Vertex)));
  auto* volume = newRecord<VolumeEntity>(XELK_KindVolume, "volume");
  volume->VolumeColorMap = block();
  volume->VolumeTransMap = static_cast<uint8_t*>(block());
  // Three axes with a vertex and a face buffer each make six, and the two maps above bring the
  // volume to eight.
  for (int axis = 0; axis < 3; ++axis) {
    volume->SliceVertices[axis] = static_cast<Vertex*>(block(4 * sizeof(Vertex)));
    volume->SliceFaces[axis] = static_cast<Face*>(block(2 * sizeof(Face)));
  }
  volume->Vertices = volume->SliceVertices[1];  // points into a stack, owns nothing
  volume->Faces = volume->SliceFaces[1];
  Entity* entities[] = {object, morph, volume, newRecord<LightEntity>(XELK_KindLight, "light"),
                        newRecord<CameraEntity>(XELK_KindCamera, "camera"),
                        newRecord<Entity>(12345, "bare")};
  for (Entity* entity : entities) {
    giveKeys(entity);
    XELK_FreeEntity(nullptr, entity);
  }
  XELK_FreeEntity(nullptr, nullptr);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

// SurfaceFlags stays 0 from the zero-filled record, so SFDLS is clear and freeing the object must
// leave EnvTexels to whoever supplied it.
TEST(FreeEntity, EnvironmentTexelsAreOwnedOnlyWithDynamicLightSpots) {
  CountingHeap heap;
  std::array<uint8_t, 16> texels{};
  auto* object = newRecord<ObjectEntity>(XELK_KindObject);
  object->EnvTexels = texels.data();  // not the object's: the heap would count a free of it
  XELK_FreeEntity(nullptr, object);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

TEST(FreeScene, FreesTheCameraEntitiesAndEveryCachedLUT) {
  CountingHeap heap;
  auto* camera = newRecord<CameraEntity>(XELK_KindCamera, "camera");
  Entity* target = newRecord<ObjectEntity>(XELK_KindObject, "target");
  // The camera's parent is also in the entity list, so the scene reaches target by two pointers
  // and must free it just once.
  camera->Parent = target;
  giveKeys(camera);
  Scene* scene = newScene({newRecord<LightEntity>(XELK_KindLight, "light"), target});
  scene->Camera = camera;
  const TagItem tags[] = {{XELKT_LUTType, LUTBlank},
                          {XELKT_LUTPalette, 0},
                          {XELKT_LUTScene, reinterpret_cast<uintptr_t>(scene)},
                          {TAG_DONE, 0}};
  XELK_AllocLUTA(tags);
  XELK_AllocLUTA(tags);  // two holders: only a forced free frees it
  const TagItem untyped[] = {{XELKT_LUTPalette, 0},
                             {XELKT_LUTScene, reinterpret_cast<uintptr_t>(scene)},
                             {TAG_DONE, 0}};
  XELK_AllocLUTA(untyped);
  // The list must hold at least two LUTs here; with a single one the test could not tell whether
  // the whole list is freed.
  ASSERT_NE(scene->LUTs->Next, nullptr);
  XELK_FreeScene(scene);
  XELK_FreeScene(nullptr);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

}  // namespace

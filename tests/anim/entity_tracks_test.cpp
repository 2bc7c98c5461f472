// Entity tracks: keys bound to an owner, motion with visibility, the shape track and its cache,
// the light, glow and field-of-view tracks, a whole scene set to a frame, and its key range.
#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <vector>

#include "tests/anim/entity_fixture.h"
#include "tests/anim/kochanek_bartels_reference.h"
#include "tests/support/counting_heap.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace {

using namespace xelk::test;

// The flags that shape a segment sit on the key that ends it: a key at 10 with kLine is blended
// into from the key before it, whatever flags that earlier key has.
constexpr uint32_t kLine = KFInterpolate;
constexpr uint32_t kSpline = KFInterpolate | KFSpline;

// Lists the frames in link order, so comparing the result also checks that the track is sorted. It
// follows Next alone; Prev and Last are not looked at.
std::vector<uint32_t> framesOf(const KeyframeTrack& track) {
  std::vector<uint32_t> frames;
  for (const Keyframe* key = track.First; key != nullptr; key = key->Next) frames.push_back(key->Frame);
  return frames;
}

// Checks after each test that the engine's heap got back what it gave out, so a test must free its
// entities and loose keys before it ends. A derived fixture that owns blocks has to free them
// before calling this TearDown.
class EntityTracks : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(heap.everyBlockFreedOnce()); }
  CountingHeap heap;
};

TEST_F(EntityTracks, MotionKeysRecordTheEntityAndVisibilityStepsAtTheHiddenKey) {
  auto* object = newEntity<ObjectEntity>(XELK_KindObject);
  // Entities come zeroed, scale included, so a scale is set here for the key to record.
  object->Scale[0] = 1.0f;
  // No frame tag is given, which puts the key at frame 0.
  const TagItem atZero[] = {{XELKT_EntityKFEntity, word(object)}, {TAG_DONE, 0}};
  auto* first = reinterpret_cast<EntityKeyframe*>(XELK_NewEntityKFA(atZero));
  EXPECT_FALSE(first->Key.Flags & KFHidden);
  EXPECT_EQ(first->Scale[0], 1.0f);

  // From here on the object is hidden, moved, turned and scaled, and the next key must pick up
  // this state, with the cleared EFVisible turned into KFHidden.
  object->Flags &= ~EFVisible;
  object->Position[0] = 10.0f;
  object->Rotation[2] = 90.0f;
  object->Scale[0] = 3.0f;
  const TagItem atTen[] = {{XELKT_EntityKFEntity, word(object)}, {XELKT_KFFrame, 10}, {XELKT_KFInterpolate, 1},
                           {TAG_DONE, 0}};
  auto* hidden = reinterpret_cast<EntityKeyframe*>(XELK_NewEntityKFA(atTen));
  EXPECT_TRUE(hidden->Key.Flags & KFHidden);
  EXPECT_EQ(hidden->Key.Flags & KFInterpolate, uint32_t{KFInterpolate});
  EXPECT_EQ(hidden->Position[0], 10.0f);
  EXPECT_EQ(hidden->Rotation[2], 90.0f);
  EXPECT_EQ(framesOf(object->EntityKeys), (std::vector<uint32_t>{0, 10}));

  struct Case {
    uint32_t frame;
    bool visible;
    float x, bank, scale;
  };
  // Between the keys the values go in proportion: at frame 5 the scale is 1 + 0.5 × (3 - 1) = 2,
  // at frame 9 it is 1 + 0.9 × 2 = 2.8. Visibility is not blended: the object stays visible
  // through frame 9 and is hidden from the key at 10 on. Frame 25 lies past the last key and holds
  // its values.
  for (const Case& c : {Case{0, true, 0.0f, 0.0f, 1.0f}, Case{5, true, 5.0f, 45.0f, 2.0f},
                        Case{9, true, 9.0f, 81.0f, 2.8f}, Case{10, false, 10.0f, 90.0f, 3.0f},
                        Case{25, false, 10.0f, 90.0f, 3.0f}}) {
    object->Flags ^= EFVisible;  // whatever it was, the key decides
    XELK_SetEntityFrame(object, c.frame);
    EXPECT_EQ((object->Flags & EFVisible) != 0, c.visible) << c.frame;
    EXPECT_FLOAT_EQ(object->Position[0], c.x) << c.frame;
    EXPECT_FLOAT_EQ(object->Rotation[2], c.bank) << c.frame;
    EXPECT_FLOAT_EQ(object->Scale[0], c.scale) << c.frame;
  }

  // A key made again at an occupied frame takes the entity's present state: now visible.
  object->Flags |= EFVisible;
  object->Position[0] = -4.0f;
  // The same tag list names frame 10 again. Getting the same address back shows that the existing
  // key was updated and no second one was linked in at that frame.
  EXPECT_EQ(XELK_NewEntityKFA(atTen), &hidden->Key);
  EXPECT_FALSE(hidden->Key.Flags & KFHidden);
  EXPECT_EQ(hidden->Position[0], -4.0f);
  // The object belongs to no scene, hence the null. Its two keys are freed along with it; the heap
  // check in TearDown would fail otherwise.
  XELK_FreeEntity(nullptr, object);
}

TEST_F(EntityTracks, EmptyMotionTrackLeavesTheEntityAsItIs) {
  // Made with no flags, so it starts out hidden; a track without keys must not make it visible.
  auto* object = newEntity<ObjectEntity>(XELK_KindObject, 0);
  object->Position[1] = 7.0f;
  XELK_SetEntityFrame(object, 3);
  EXPECT_EQ(object->Position[1], 7.0f);
  EXPECT_EQ(object->Flags & EFVisible, 0u);
  // A null entity is accepted and ignored.
  XELK_SetEntityFrame(nullptr, 3);
  XELK_FreeEntity(nullptr, object);
}

// The same four operations for every kind, each on its owner's track; an entity of a kind that
// has no such track owns none.
TEST_F(EntityTracks, EveryKindsKeysGoToTheirOwnersTrack) {
  auto* object = newEntity<ObjectEntity>(XELK_KindObject);
  auto* morph = newMorph(1);
  auto* light = newEntity<LightEntity>(XELK_KindLight);
  auto* camera = newEntity<CameraEntity>(XELK_KindCamera);
  // One row per kind of track, so that a single loop can put the five sets of operations through
  // the same steps. The owner is an entity that has the track, otherKind one that lacks it, and
  // values the number of floats checked after the key's common part.
  struct Kind {
    const char* name;
    Keyframe* (*create)(const TagItem*);
    int32_t (*destroy)(Keyframe*, const TagItem*);
    int32_t (*add)(Entity*, Keyframe*);
    int32_t (*remove)(Entity*, Keyframe*);
    uint32_t ownerTag, fromOwnerTag;
    Entity* owner;
    KeyframeTrack* track;
    Entity* otherKind;  // has no track of this kind
    uint32_t values;
  };
  // Motion has no otherKind because lights, objects, morphs, volumes and cameras alike carry
  // motion keys. The light serves as owner of both the motion and the intensity track, which works
  // because a row empties its track before the next one starts.
  const Kind kinds[] = {
      {"motion", XELK_NewEntityKFA, XELK_DeleteEntityKFA, XELK_AddEntityKF, XELK_RemoveEntityKF,
       XELKT_EntityKFEntity, XELKT_EntityKFFromEntity, light, &light->EntityKeys, nullptr, 9},
      {"shape", XELK_NewMorphKFA, XELK_DeleteMorphKFA, XELK_AddMorphKF, XELK_RemoveMorphKF,
       XELKT_MorphKFEntity, XELKT_MorphKFFromEntity, morph, &morph->MorphKeys, object, 2},
      {"intensity", XELK_NewIntensityKFA, XELK_DeleteIntensityKFA, XELK_AddIntensityKF,
       XELK_RemoveIntensityKF, XELKT_IntensityKFEntity, XELKT_IntensityKFFromEntity, light,
       &light->IntensityKeys, camera, 1},
      {"field of view", XELK_NewFOVKFA, XELK_DeleteFOVKFA, XELK_AddFOVKF, XELK_RemoveFOVKF,
       XELKT_FOVKFEntity, XELKT_FOVKFFromEntity, camera, &camera->FOVKeys, light, 1},
      {"glow", XELK_NewGlowKFA, XELK_DeleteGlowKFA, XELK_AddGlowKF, XELK_RemoveGlowKF, XELKT_GlowKFEntity,
       XELKT_GlowKFFromEntity, object, &object->GlowKeys, light, 2},
  };
  for (const Kind& k : kinds) {
    // The caller's own size and track tags lose against the kind's; its frame and flags apply.
    KeyframeTrack decoy{};
    // The decoy track and the size of 1 must both be overridden. If the size were honoured, the
    // key would have no room for its values; if the track were, the key would land in the decoy.
    const TagItem create[] = {{k.ownerTag, word(k.owner)}, {XELKT_KFTrack, word(&decoy)},
                              {XELKT_KFSize, 1}, {XELKT_KFFrame, 20}, {XELKT_KFSpline, 1}, {TAG_DONE, 0}};
    Keyframe* later = k.create(create);
    ASSERT_NE(later, nullptr) << k.name;
    EXPECT_EQ(decoy.First, nullptr) << k.name;
    EXPECT_EQ(later->Frame, 20u) << k.name;
    EXPECT_EQ(later->Flags & KFSpline, uint32_t{KFSpline}) << k.name;
    for (uint32_t i = 0; i < k.values; ++i) {
      EXPECT_EQ(valuesOf(later)[i], 0.0f) << k.name;  // the kind's size: values there and zeroed
      valuesOf(later)[i] = 1.0f;
    }
    // Created after the key at 20 but for an earlier frame, so it has to be inserted in front of
    // it.
    const TagItem early[] = {{k.ownerTag, word(k.owner)}, {XELKT_KFFrame, 5}, {TAG_DONE, 0}};
    Keyframe* earlier = k.create(early);
    EXPECT_EQ(framesOf(*k.track), (std::vector<uint32_t>{5, 20})) << k.name;

    EXPECT_EQ(k.remove(k.owner, later), 1) << k.name;
    EXPECT_EQ(k.add(k.owner, later), 1) << k.name;
    if (k.otherKind != nullptr) {
      // -1 means that there is no such track on the entity. The key stays linked in its real
      // owner's track meanwhile, and the checks below rely on that link being undisturbed.
      EXPECT_EQ(k.add(k.otherKind, later), -1) << k.name;
      EXPECT_EQ(k.remove(k.otherKind, later), -1) << k.name;
    }
    EXPECT_EQ(k.add(nullptr, later), -1) << k.name;

    const TagItem from[] = {{k.fromOwnerTag, word(k.owner)}, {TAG_DONE, 0}};
    // Deleting returns 1 while the track still holds a key and 0 when the last one goes, as the
    // next deletion shows. It returns -1 if there is no key or no track to take it from.
    EXPECT_EQ(k.destroy(later, from), 1) << k.name;
    EXPECT_FALSE(heap.isLive(later)) << k.name;
    EXPECT_EQ(k.destroy(nullptr, from), -1) << k.name;
    EXPECT_EQ(framesOf(*k.track), (std::vector<uint32_t>{5})) << k.name;
    EXPECT_EQ(k.destroy(earlier, from), 0) << k.name;
    EXPECT_EQ(k.track->First, nullptr) << k.name;

    // Without an owner: a key in no track, the caller's.
    Keyframe* loose = k.create(nullptr);
    ASSERT_NE(loose, nullptr) << k.name;
    EXPECT_EQ(loose->Prev, nullptr);
    // The -1 reports the absence of a track and is not a failure: the key is freed all the same.
    EXPECT_EQ(k.destroy(loose, nullptr), -1) << k.name;
    EXPECT_FALSE(heap.isLive(loose)) << k.name;
  }
  // The casts give the list a single element type. By now the tracks are empty, so just the
  // entities, their vertices and their own data are left to free.
  for (Entity* entity : {static_cast<Entity*>(object), static_cast<Entity*>(morph),
                         static_cast<Entity*>(light), static_cast<Entity*>(camera)}) {
    XELK_FreeEntity(nullptr, entity);
  }
}

// Two vertices; forms A and B, keys at 0 (A) and 10 (B, lined).
class Morphing : public EntityTracks {
 protected:
  // Form data holds six floats per vertex, position then normal. The first vertex differs in each
  // float, so a mixed-up component shows; the second is flat.
  Morphing() {
    a = addForm(morph, "A", {0, 2, 4, 6, 8, 10, 1, 1, 1, 1, 1, 1});
    b = addForm(morph, "B", {10, 12, 14, 16, 18, 20, 3, 3, 3, 3, 3, 3});
    newMorphKey(morph, 0, a, 0);
    newMorphKey(morph, 10, b, kLine);
  }
  // The morph takes its remaining forms and keys with it, and must go before the base class checks
  // the heap.
  void TearDown() override {
    XELK_FreeEntity(nullptr, morph);
    EntityTracks::TearDown();
  }

  // Flattens the vertices in the order of a form's data, so that the result can be compared with a
  // form's floats directly.
  std::vector<float> vertexFloats() const {
    std::vector<float> floats;
    for (uint32_t v = 0; v < morph->VertexCount; ++v) {
      floats.insert(floats.end(), morph->Vertices[v].Position, morph->Vertices[v].Position + 3);
      floats.insert(floats.end(), morph->Vertices[v].Normal, morph->Vertices[v].Normal + 3);
    }
    return floats;
  }
  // Marks the vertices with an x that neither A nor B contains: if the mark survives a frame
  // change, nothing was copied.
  void scribble() {
    for (uint32_t v = 0; v < morph->VertexCount; ++v) morph->Vertices[v].Position[0] = -1.0f;
  }

  // The morph owns its forms; a and b merely point into its list, and b must not be followed once
  // a test has removed that form.
  MorphEntity* morph = newMorph(2);
  MorphForm* a;
  MorphForm* b;
};

TEST_F(Morphing, BlendsTheFormsAndCopiesAShownFormOnce) {
  XELK_SetMorphFrame(morph, 5);
  // Half way between the keys each float is the mean of the two forms: (0 + 10) / 2 = 5, (2 + 12)
  // / 2 = 7, and (1 + 3) / 2 = 2 for the second vertex. A blend is no single form, so CurrentForm
  // is null.
  EXPECT_EQ(vertexFloats(), (std::vector<float>{5, 7, 9, 11, 13, 15, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(morph->CurrentForm, nullptr);

  XELK_SetMorphFrame(morph, 10);
  EXPECT_EQ(vertexFloats(), (std::vector<float>{10, 12, 14, 16, 18, 20, 3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(morph->CurrentForm, b);
  scribble();
  XELK_SetMorphFrame(morph, 12);  // still B: the vertices are taken to hold it, nothing is copied
  EXPECT_EQ(morph->Vertices[0].Position[0], -1.0f);
  EXPECT_EQ(morph->CurrentForm, b);

  // Another form than the current one is due, so this time the data is copied and the mark
  // disappears.
  XELK_SetMorphFrame(morph, 0);
  EXPECT_EQ(vertexFloats(), (std::vector<float>{0, 2, 4, 6, 8, 10, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(morph->CurrentForm, a);
}

TEST_F(Morphing, KeysWithoutAFormLeaveTheVerticesAsTheyAre) {
  // The formless key at 20 now lies between B at 10 and A at 30, so the segments on both sides of
  // it lack a form at one end.
  newMorphKey(morph, 20, nullptr, kLine);
  newMorphKey(morph, 30, a, kLine);
  struct Case {
    uint32_t frame;
    const char* what;
  };
  for (const Case& c : {Case{15, "blend into it"}, Case{20, "on it"}, Case{25, "blend out of it"}}) {
    XELK_SetMorphFrame(morph, 10);  // shows B
    scribble();
    XELK_SetMorphFrame(morph, c.frame);
    EXPECT_EQ(morph->Vertices[0].Position[0], -1.0f) << c.what;
    EXPECT_EQ(morph->CurrentForm, b) << c.what;
  }
}

// As the key after a spline segment, a key without a form counts as absent: the segment is
// drawn as if the track ended there.
TEST_F(Morphing, FormlessNeighbourOfASplineSegmentCountsAsAbsent) {
  // The segment from 0 to 10 becomes a spline, drawn first with no key after it as the measure for
  // what follows.
  morph->MorphKeys.Last->Flags = kSpline;
  XELK_SetMorphFrame(morph, 3);
  const std::vector<float> alone = vertexFloats();
  Keyframe* formless = newMorphKey(morph, 20, nullptr, kSpline);
  // Frame 3 is still inside the segment from 0 to 10. The key at 20 could affect it only as the
  // neighbour that shapes the curve's tangent at 10, and without a form it must not.
  XELK_SetMorphFrame(morph, 3);
  EXPECT_EQ(vertexFloats(), alone);
  // With a form it takes part, and the curve changes.
  reinterpret_cast<MorphKeyframe*>(formless)->Form = a;
  XELK_SetMorphFrame(morph, 3);
  EXPECT_NE(vertexFloats(), alone);
}

TEST_F(Morphing, SplineBlendMatchesTheIndependentEvaluation) {
  MorphForm* c = addForm(morph, "C", {-5, 0, 30, 2, 2, 2, 7, -7, 0, 1, 2, 3});
  MorphForm* d = addForm(morph, "D", {40, -3, 1, 0, 0, 9, 2, 2, 2, 2, 2, 2});
  // The keys now stand at 0, 10, 16 and 40. Their uneven spacing matters to the curve's tangents,
  // and tension and bias are set on the key at 16 alone.
  Keyframe* third = newMorphKey(morph, 16, c, kSpline);
  third->Tension = 0.3f;
  third->Bias = -0.5f;
  newMorphKey(morph, 40, d, kSpline);
  const uint32_t frame = 13;
  XELK_SetMorphFrame(morph, frame);
  EXPECT_EQ(morph->CurrentForm, nullptr);
  const std::vector<float> out = vertexFloats();
  // Turns one float of a form into a key for the reference evaluation; without a tcb key, tension,
  // continuity and bias are 0.
  const auto key = [](uint32_t frame, const MorphForm* form, int k, const Keyframe* tcb = nullptr) {
    return ReferenceKey{double(frame), double(form->Data[k]), tcb ? tcb->Tension : 0.0,
                        tcb ? tcb->Continuity : 0.0, tcb ? tcb->Bias : 0.0};
  };
  // Frame 13 lies in the segment from 10 to 16, so t = (13 - 10) / 6 = 0.5. The keys at 0 and 40
  // are its outer neighbours.
  const float t = 3.0f / 6.0f;
  for (int k = 0; k < 12; ++k) {
    const auto expected = kochanekBartels(key(0, a, k), key(10, b, k), key(16, c, k, third), key(40, d, k), t);
    // The engine's floats are compared with a separate evaluation fed with doubles, so the margin
    // allows some rounding steps, in proportion to the scale the reference gives.
    EXPECT_NEAR(out[k], expected.value, 64 * FLT_EPSILON * expected.scale) << k;
  }
}

TEST_F(Morphing, RemovingAFormTakesItsKeysOutButLeavesThemToTheCaller) {
  // A form that belongs to another morph must be left alone: not unlinked, not freed, and not
  // counted off here.
  MorphEntity* stranger = newMorph(2);
  MorphForm* foreign = addFlatForm(stranger, "X", 1.0f);
  XELK_RemoveMorphForm(morph, foreign);
  EXPECT_EQ(morph->FormCount, 2u);
  EXPECT_EQ(framesOf(morph->MorphKeys), (std::vector<uint32_t>{0, 10}));
  EXPECT_TRUE(heap.isLive(foreign));

  // A second key showing B, so that removal has to find more than one key to take out.
  Keyframe* again = newMorphKey(morph, 20, b, 0);
  Keyframe* showsB = morph->MorphKeys.First->Next;
  XELK_SetMorphFrame(morph, 10);
  // B has to be the current form before it is removed; otherwise the null expected below would
  // prove nothing.
  ASSERT_EQ(morph->CurrentForm, b);
  XELK_RemoveMorphForm(morph, b);
  EXPECT_FALSE(heap.isLive(b));
  EXPECT_EQ(morph->FormCount, 1u);
  EXPECT_EQ(morph->Forms, a);
  EXPECT_EQ(a->Next, nullptr);
  EXPECT_EQ(morph->CurrentForm, nullptr);
  EXPECT_EQ(framesOf(morph->MorphKeys), (std::vector<uint32_t>{0}));
  // The keys that showed B are out of the track but still allocated, so the test deletes them,
  // passing no owner because they are in no track any more.
  for (Keyframe* key : {showsB, again}) {
    EXPECT_TRUE(heap.isLive(key));
    EXPECT_EQ(key->Prev, nullptr);
    XELK_DeleteMorphKFA(key, nullptr);
  }
  XELK_RemoveMorphForm(nullptr, a);
  XELK_FreeEntity(nullptr, stranger);
}

// Every kind by its own rules: morph objects their shape and glow, objects their glow, lights
// their intensity, volumes only their motion, the camera its motion and field of view.
TEST_F(EntityTracks, SceneFrameSetsEachKindsTracks) {
  auto* object = newEntity<ObjectEntity>(XELK_KindObject);
  auto* morph = newMorph(1);
  MorphForm* low = addFlatForm(morph, "low", 0.0f);
  MorphForm* high = addFlatForm(morph, "high", 8.0f);
  auto* light = newEntity<LightEntity>(XELK_KindLight);
  auto* unkeyedLight = newEntity<LightEntity>(XELK_KindLight);
  auto* volume = newEntity<VolumeEntity>(XELK_KindVolume);
  auto* camera = newEntity<CameraEntity>(XELK_KindCamera);
  // The unkeyed light's intensity and the volume's glow must survive the scene frame. The camera's
  // field of view is keyed and must be replaced.
  unkeyedLight->Intensity = 0.75f;
  volume->Glow[0] = 9.0f;
  camera->FieldOfView = 33.0f;

  // Moves x from 0 to 8 over 8 frames, so that position equals frame number. The unkeyed light is
  // left out on purpose.
  for (Entity* entity : std::initializer_list<Entity*>{object, morph, light, volume, camera}) {
    entity->Position[0] = 0.0f;
    const TagItem start[] = {{XELKT_EntityKFEntity, word(entity)}, {TAG_DONE, 0}};
    XELK_NewEntityKFA(start);
    entity->Position[0] = 8.0f;
    const TagItem end[] = {{XELKT_EntityKFEntity, word(entity)}, {XELKT_KFFrame, 8}, {XELKT_KFFlags, kLine},
                           {TAG_DONE, 0}};
    XELK_NewEntityKFA(end);
  }
  // The volume gets glow keys too, to show that setting the scene's frame passes them over
  // although the track is there.
  for (Entity* owner : std::initializer_list<Entity*>{object, morph, volume}) {
    newValueKey(XELK_NewGlowKFA, XELKT_GlowKFEntity, owner, 0, {0.0f, 1.0f});
    newValueKey(XELK_NewGlowKFA, XELKT_GlowKFEntity, owner, 8, {4.0f, 1.0f}, kLine);
  }
  newMorphKey(morph, 0, low, 0);
  newMorphKey(morph, 8, high, kLine);
  newValueKey(XELK_NewIntensityKFA, XELKT_IntensityKFEntity, light, 0, {0.0f});
  newValueKey(XELK_NewIntensityKFA, XELKT_IntensityKFEntity, light, 8, {1.0f}, kLine);
  newValueKey(XELK_NewFOVKFA, XELKT_FOVKFEntity, camera, 0, {40.0f});
  newValueKey(XELK_NewFOVKFA, XELKT_FOVKFEntity, camera, 8, {80.0f}, kLine);
  Scene* scene = newScene({object, morph, light, unkeyedLight, volume}, camera);

  XELK_SetSceneFrame(scene, 2);
  for (Entity* entity : std::initializer_list<Entity*>{object, morph, light, volume, camera}) {
    EXPECT_EQ(entity->Position[0], 2.0f) << entity->Kind;
  }
  // Frame 2 is a quarter of the way: glow 4 / 4 = 1, shape 8 / 4 = 2, intensity 1 / 4 = 0.25, and
  // field of view 40 + 40 / 4 = 50.
  EXPECT_EQ(object->Glow[0], 1.0f);
  EXPECT_EQ(morph->Glow[0], 1.0f);
  EXPECT_EQ(morph->Vertices[0].Normal[2], 2.0f);
  EXPECT_EQ(light->Intensity, 0.25f);
  EXPECT_EQ(unkeyedLight->Intensity, 0.75f);
  EXPECT_EQ(volume->Glow[0], 9.0f);
  EXPECT_EQ(camera->FieldOfView, 50.0f);

  // The frame operations of each kind on their own, and on an entity without the track.
  XELK_SetGlowFrame(volume, 4);
  // Called directly, the glow operation does follow the volume's keys: 4 × 4 / 8 = 2.
  EXPECT_EQ(volume->Glow[0], 2.0f);
  XELK_SetIntensityFrame(light, 8);
  EXPECT_EQ(light->Intensity, 1.0f);
  XELK_SetFieldOfViewFrame(camera, 4);
  EXPECT_EQ(camera->FieldOfView, 60.0f);
  // These calls name entities that lack the track in question, or no scene at all, and must do
  // nothing; the light keeps the 1.0 set above.
  XELK_SetIntensityFrame(camera, 4);
  XELK_SetFieldOfViewFrame(light, 4);
  XELK_SetGlowFrame(light, 4);
  XELK_SetMorphFrame(object, 4);
  XELK_SetSceneFrame(nullptr, 4);
  EXPECT_EQ(light->Intensity, 1.0f);
  // Frees the listed entities and the camera with their keys and forms, so nothing is freed one by
  // one here.
  XELK_FreeScene(scene);
}

TEST_F(EntityTracks, SceneKeyRangeTakesTheMotionTracksFirstFoundWinningTies) {
  auto* one = newEntity<ObjectEntity>(XELK_KindObject);
  auto* two = newEntity<ObjectEntity>(XELK_KindObject);
  auto* morph = newMorph(1);
  auto* camera = newEntity<CameraEntity>(XELK_KindCamera);
  Scene* scene = newScene({one, two, morph}, camera);
  EXPECT_EQ(XELK_GetFirstSceneKeyframe(scene), nullptr);
  newMorphKey(morph, 1, nullptr, 0);  // shape keys do not count
  // Field-of-view keys at 0 and 100 would widen the range in both directions if they were counted.
  newValueKey(XELK_NewFOVKFA, XELKT_FOVKFEntity, camera, 0, {1.0f});
  newValueKey(XELK_NewFOVKFA, XELKT_FOVKFEntity, camera, 100, {1.0f});
  EXPECT_EQ(XELK_GetFirstSceneKeyframe(scene), nullptr);
  EXPECT_EQ(XELK_GetLastSceneKeyframe(scene), nullptr);

  const auto motionKey = [](Entity* entity, uint32_t frame) {
    const TagItem tags[] = {{XELKT_EntityKFEntity, word(entity)}, {XELKT_KFFrame, frame}, {TAG_DONE, 0}};
    return XELK_NewEntityKFA(tags);
  };
  // Three motion tracks with the same range, 5 to 50. Comparing key addresses, not frames, tells
  // which of the tied keys was chosen: the one of the first entity in the list.
  Keyframe* oneFirst = motionKey(one, 5);
  Keyframe* oneLast = motionKey(one, 50);
  Keyframe* twoFirst = motionKey(two, 5);
  Keyframe* twoLast = motionKey(two, 50);
  Keyframe* cameraFirst = motionKey(camera, 5);
  Keyframe* cameraLast = motionKey(camera, 50);
  EXPECT_EQ(XELK_GetFirstSceneKeyframe(scene), oneFirst);
  EXPECT_EQ(XELK_GetLastSceneKeyframe(scene), oneLast);
  // Now strictly better keys appear outside the first entity: frame 2 beats 5 and frame 60 beats
  // 50. The second one also shows that the camera's motion counts, though it is not in the entity
  // list.
  Keyframe* twoEarlier = motionKey(two, 2);
  Keyframe* cameraLater = motionKey(camera, 60);
  EXPECT_EQ(XELK_GetFirstSceneKeyframe(scene), twoEarlier);
  EXPECT_EQ(XELK_GetLastSceneKeyframe(scene), cameraLater);
  (void)twoFirst, (void)twoLast, (void)cameraFirst, (void)cameraLast;
  EXPECT_EQ(XELK_GetFirstSceneKeyframe(nullptr), nullptr);
  EXPECT_EQ(XELK_GetLastSceneKeyframe(nullptr), nullptr);
  XELK_FreeScene(scene);
}

}  // namespace

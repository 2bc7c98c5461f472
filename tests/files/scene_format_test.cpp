// What the reader makes of the format's chunks, its old versions and its edge cases, and what
// the writer emits for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/files/format_image.h"
#include "tests/files/scene_files.h"
#include "tests/support/counting_heap.h"
#include "tests/support/palette_fixture.h"
#include "xelk/color_model.h"
#include "xelk/fog.h"
#include "xelk/glow.h"
#include "xelk/keyframe.h"
#include "xelk/lights.h"
#include "xelk/scene_ops.h"

namespace xelk::test {
namespace {

// Builds scene images chunk by chunk, loads them through the engine and checks the fields, links
// and flags that come out; several tests then save the scene and inspect the chunks or load it
// again. The load and reload helpers record each scene they get, and TearDown frees those scenes
// before it asks the counting heap whether the blocks balance. A test therefore must not free a
// scene it got from these helpers, though it may change one before saving.
class SceneFormat : public testing::Test {
 protected:
  // The call takes no scene, so the setting does not belong to one; making it here starts each
  // test in the same colour model.
  void SetUp() override { XELK_SetRenderColorModel(XELK_CLUT8); }
  void TearDown() override {
    for (Scene* scene : scenes_) {
      // The table is released through the scene, so this has to come before the scene itself is
      // freed.
      XELK_FreeGouraudShadeLUT(scene);
      XELK_FreeScene(scene);
    }
    // Only meaningful after the loop, since blocks of a scene still alive would count as not
    // freed.
    EXPECT_TRUE(heap_.everyBlockFreedOnce());
  }
  Scene* load(const FormatImage& image, std::vector<TagItem> extra = {}) {
    const LoadResult result = loadImage(image.bytes(), std::move(extra));
    // Ties the two results together: a scene must come with 0 and a null with -1. The check does
    // not stop the test, so callers still assert that the pointer is not null.
    EXPECT_EQ(result.error, result.scene != nullptr ? 0 : -1);
    if (result.scene != nullptr) scenes_.push_back(result.scene);
    return result.scene;
  }
  // Unlike load, this does not check the error; a failure reaches the caller only as null. The
  // source scene stays alive, so both can be compared.
  Scene* reload(Scene* scene, std::vector<TagItem> extra = {}) {
    const std::vector<uint8_t> image = saveImage(scene);
    const LoadResult result = loadImage(image, std::move(extra));
    if (result.scene != nullptr) scenes_.push_back(result.scene);
    return result.scene;
  }

  // Constructed with the fixture, before SetUp and the test body, so it is in place for the loads
  // and still there when TearDown asks for the balance.
  CountingHeap heap_;
  std::vector<Scene*> scenes_;
};

// The chunks of a saved image, as id and size, in order.
std::vector<std::pair<std::string, uint32_t>> chunksOf(const std::vector<uint8_t>& image) {
  std::vector<std::pair<std::string, uint32_t>> chunks;
  // The first chunk follows the 12-byte file header. The loop needs a whole 8-byte chunk header,
  // so an empty image from a failed save gives an empty list.
  for (size_t at = 12; at + 8 <= image.size();) {
    // Sizes are stored high byte first, so 0, 0, 1, 4 is 260. The casts matter because a byte
    // promotes to int, and 0x80 << 24 does not fit there.
    const uint32_t size = uint32_t{image[at + 4]} << 24 | uint32_t{image[at + 5]} << 16 |
                          uint32_t{image[at + 6]} << 8 | image[at + 7];
    chunks.emplace_back(std::string(image.begin() + at, image.begin() + at + 4), size);
    // Steps by the stored size with no extra pad byte, which is right only for even sizes: a NAME
    // of size 4 moves the position on by 12.
    at += 8 + size;
  }
  return chunks;
}

// Looks through the whole image and does not tell which entity a chunk belongs to, so a chunk
// written for the camera counts as well.
bool hasChunk(const std::vector<uint8_t>& image, const std::string& id) {
  const auto chunks = chunksOf(image);
  return std::any_of(chunks.begin(), chunks.end(), [&](const auto& c) { return c.first == id; });
}

TEST_F(SceneFormat, VersionAndClipAloneMakeASceneWithACameraAndNoEntities) {
  Scene* scene =
      load(FormatImage().words("VERS", {u32(8)}).words("CLIP", {f32(2.5f), f32(900.0f)}));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->Entities, nullptr);
  EXPECT_EQ(scene->EntityCount, 0u);
  ASSERT_NE(scene->Camera, nullptr);
  EXPECT_EQ(scene->Camera->Kind, XELK_KindCamera);
  // With no camera entity in the image the field of view and the scale stay 0, not the 45 and 1
  // found elsewhere in these tests.
  EXPECT_EQ(scene->Camera->FieldOfView, 0.0f);
  EXPECT_EQ(scene->Camera->Scale[0], 0.0f);
  EXPECT_EQ(scene->NearPlane, 2.5f);
  EXPECT_EQ(scene->FarPlane, 900.0f);
  EXPECT_NE(scene->DeepBuffer, nullptr);
  // This image has no CLIP chunk, so the planes checked below are the reader's defaults.
  Scene* bare = load(FormatImage());
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->NearPlane, 1.0f);
  EXPECT_EQ(bare->FarPlane, 32768.0f);
}

TEST_F(SceneFormat, WithoutAVersionChunkPlacementsAreIntegersAndRotations1616) {
  // With no VERS chunk the reader takes the oldest layout. In 16.16 form 90.5 is 90.5 × 65536 =
  // 5,931,008, and both fractions here are exact in binary, so the floats can be compared for
  // equality.
  Scene* scene = load(FormatImage()
                          .words("CLIP", {i32(3), i32(5000)})
                          .words("ENTY", {u32(4), u32(0)})
                          .words("POSN", {i32(10), i32(-20), i32(30)})
                          .words("ROT2", {fixed(90.5), fixed(-45.25), fixed(0)})
                          .words("PIVT", {i32(1), i32(2), i32(3)}));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->NearPlane, 3.0f);
  EXPECT_EQ(scene->FarPlane, 5000.0f);
  const Entity& e = *scene->Entities;
  EXPECT_EQ(e.Position[0], 10.0f);
  EXPECT_EQ(e.Position[1], -20.0f);
  EXPECT_EQ(e.Rotation[0], 90.5f);
  EXPECT_EQ(e.Rotation[1], -45.25f);
  EXPECT_EQ(e.Pivot[2], 3.0f);
  // From version 4 on the clip distances are floats.
  Scene* four = load(FormatImage().words("VERS", {u32(4)}).words("CLIP", {f32(0.5f), f32(100.0f)}));
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->NearPlane, 0.5f);
}

TEST_F(SceneFormat, AnOddUnknownChunkIsSkippedWithItsPadByte) {
  // The five bytes of ANNO are followed by one pad byte. A reader that moved on by five and not
  // six would misread the next chunk id, and the entity and its name would be lost.
  Scene* scene = load(FormatImage()
                          .words("VERS", {u32(8)})
                          .raw("ANNO", {'h', 'e', 'l', 'l', 'o'})
                          .words("ENTY", {u32(4), u32(0)})
                          .string("NAME", "after"));
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->Entities, nullptr);
  EXPECT_STREQ(scene->Entities->Name, "after");
}

TEST_F(SceneFormat, StringChunksHoldTheNulAndPadToEvenSizes) {
  Scene* scene = load(FormatImage()
                          .words("VERS", {u32(8)})
                          .words("ENTY", {u32(4), u32(0)})
                          .string("NAME", "ab")
                          .words("ENTY", {u32(4), u32(0)})
                          .string("NAME", "abc"));
  ASSERT_NE(scene, nullptr);
  const std::vector<uint8_t> image = saveImage(scene);
  std::vector<uint32_t> sizes;
  for (const auto& [id, size] : chunksOf(image)) {
    if (id == "NAME") sizes.push_back(size);
  }
  // "ab" with its NUL is 3 bytes and is padded to 4, while "abc" with its NUL is 4 already. The
  // stored size includes the pad.
  EXPECT_EQ(sizes, (std::vector<uint32_t>{4, 4}));
  const auto at = std::search(image.begin(), image.end(), std::begin("NAME\0\0\0\4ab"),
                              std::end("NAME\0\0\0\4ab") - 1);
  ASSERT_NE(at, image.end());
  // The id and the size take 8 bytes and the letters 2, so offset 10 holds the NUL and offset 11
  // the pad byte.
  EXPECT_EQ(at[10], 0);
  EXPECT_EQ(at[11], 0);
}

TEST_F(SceneFormat, TheCameraEntityNamesTheCameraAndIsNotListed) {
  // Kind 666 marks the camera: its chunks fill the scene's own camera record, so the list stays
  // empty and the count stays 0.
  Scene* scene = load(FormatImage()
                          .words("VERS", {u32(8)})
                          .words("ENTY", {u32(666), u32(0x01000000)})
                          .string("NAME", "eye")
                          .words("CMRA", {u32(3)}));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->EntityCount, 0u);
  EXPECT_EQ(scene->Entities, nullptr);
  EXPECT_STREQ(scene->Camera->Name, "eye");
  EXPECT_EQ(scene->Camera->Flags, 0x01000000u);
  EXPECT_EQ(scene->Camera->CameraWord, 3u);
  EXPECT_EQ(scene->Camera->FieldOfView, 45.0f);  // a camera chunk without its field of view
}

TEST_F(SceneFormat, AVolumeOfUnitScaleAndNoPivotIsWrittenWithoutThemAndReadBackAtUnitScale) {
  Scene* scene = load(FormatImage().words("VERS", {u32(8)}).words("ENTY", {u32(4), u32(0)}));
  ASSERT_NE(scene, nullptr);
  const Entity& volume = *scene->Entities;
  EXPECT_EQ(volume.Kind, XELK_KindVolume);
  // The image has no scale chunk, so 1 is what the reader gives a listed entity by default.
  EXPECT_EQ(volume.Scale[0], 1.0f);
  EXPECT_EQ(volume.Scale[2], 1.0f);
  // The camera the loader makes has scale 0, which would be written.
  for (float& s : scene->Camera->Scale) s = 1.0f;
  const std::vector<uint8_t> image = saveImage(scene);
  EXPECT_FALSE(hasChunk(image, "SIZE"));
  EXPECT_FALSE(hasChunk(image, "PIVT"));
  // One axis away from its default is enough for the whole chunk to be written.
  scene->Entities->Scale[1] = 2.0f;
  scene->Entities->Pivot[0] = 1.0f;
  const std::vector<uint8_t> scaled = saveImage(scene);
  EXPECT_TRUE(hasChunk(scaled, "SIZE"));
  EXPECT_TRUE(hasChunk(scaled, "PIVT"));
}

// Fourteen words: the frame comes first, the rotation 10, 20, 30 is in words five to seven, and
// the flags are word eleven, ahead of the closing three.
std::vector<Word> key3(uint32_t frame, uint32_t flags) {
  return {u32(frame), f32(1), f32(2), f32(3),     f32(10), f32(20), f32(30),
          f32(0.5f),  f32(0), f32(0), u32(flags), f32(1),  f32(1),  f32(1)};
}

TEST_F(SceneFormat, MotionKeyFlagsAreOldWordsUpToVersion5AndTheKeysOwnFromVersion6) {
  struct Case {
    uint32_t version, stored, flags;
  };
  // The stored word 2 stands in two cases on purpose: version 5 translates it to KFInterpolate,
  // version 8 keeps it as KFSpline. Version 6 is the first whose words are taken unchanged.
  for (const Case& c :
       {Case{5, 2, KFInterpolate}, Case{5, 0, KFInterpolate | KFSpline}, Case{8, 2, KFSpline},
        Case{6, KFInterpolate | KFHidden, KFInterpolate | KFHidden}}) {
    // The entity's flags are 0x01000000 here so that the version 5 keys come out without KFHidden;
    // the entity with flags 0 further down gets that bit.
    Scene* scene = load(FormatImage()
                            .words("VERS", {u32(c.version)})
                            .words("ENTY", {u32(4), u32(0x01000000)})
                            .words("KEY3", key3(7, c.stored)));
    ASSERT_NE(scene, nullptr);
    const Keyframe* key = scene->Entities->EntityKeys.First;
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Frame, 7u);
    EXPECT_EQ(key->Flags, c.flags) << "version " << c.version << " stored " << c.stored;
    EXPECT_EQ(reinterpret_cast<const EntityKeyframe*>(key)->Rotation[1], 20.0f);
  }
  // An old flags word takes the hidden bit from the entity's visibility.
  Scene* hidden = load(FormatImage()
                           .words("VERS", {u32(5)})
                           .words("ENTY", {u32(4), u32(0)})
                           .words("KEY3", key3(0, 2)));
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->Entities->EntityKeys.First->Flags, KFInterpolate | KFHidden);
}

TEST_F(SceneFormat, AMotionKeyChunkReplacesTheKeysBeforeIt) {
  Scene* scene =
      load(FormatImage()
               .words("VERS", {u32(8)})
               .words("ENTY", {u32(4), u32(0)})
               .words("KEY3", key3(1, 0))
               .words("KEYF", {u32(4), i32(5), i32(6), i32(7), i32(90), i32(0), i32(0), u32(99)}));
  ASSERT_NE(scene, nullptr);
  const auto* key = reinterpret_cast<const EntityKeyframe*>(scene->Entities->EntityKeys.First);
  ASSERT_NE(key, nullptr);
  // No second key follows and the frame is 4, so the KEY3 key of frame 1 is gone and not merely
  // moved back.
  EXPECT_EQ(key->Key.Next, nullptr);
  EXPECT_EQ(key->Key.Frame, 4u);
  EXPECT_EQ(key->Key.Flags, KFInterpolate | KFHidden);
  EXPECT_EQ(key->Position[2], 7.0f);
  EXPECT_EQ(key->Rotation[0], 90.0f);
  // The KEYF chunk has words for the position and the rotation but none for a scale, so the reader
  // fills in 1.
  EXPECT_EQ(key->Scale[1], 1.0f);
}

TEST_F(SceneFormat, TwoObjectsNamingOneTextureShareOneMapLoadedOnce) {
  hookCalls() = 0;
  FormatImage image;
  image.words("VERS", {u32(8)});
  for (int i = 0; i < 2; ++i)
    image.words("ENTY", {u32(1), u32(0)}).words("OBJT", {u32(SFTxt)}).string("TXTR", "tiles");
  // The hook supplies the texels, so the test needs no texture file called "tiles".
  Scene* scene = load(image, {kRawMaps});
  ASSERT_NE(scene, nullptr);
  const auto* first = static_cast<const ObjectEntity*>(scene->Entities);
  const auto* second = static_cast<const ObjectEntity*>(first->Next);
  ASSERT_NE(first->TxtMap, nullptr);
  // The same pointer and a single hook call belong together: the second object finds the map by
  // its name and does not ask the hook again.
  EXPECT_EQ(first->TxtMap, second->TxtMap);
  EXPECT_EQ(hookCalls(), 1);
  EXPECT_STREQ(first->TxtMap->Name, "tiles");
  EXPECT_EQ(scene->Maps, first->TxtMap);
  EXPECT_EQ(scene->Maps->Next, nullptr);
}

TEST_F(SceneFormat, NamesOnlyMakesPlaceholdersForMapsThatDoNotExist) {
  Scene* scene = load(FormatImage()
                          .words("VERS", {u32(8)})
                          .words("BCK2", {u32(4), u32(0), u32(0), u32(0)})
                          .string("FLOR", "/no/floor")
                          .string("SKY ", "/no/sky")
                          .words("ENTY", {u32(1), u32(0)})
                          .words("OBJT", {u32(SFTxt | SFBmp)})
                          .string("TXTR", "/no/floor")
                          .string("BUMP", "/no/bump"),
                      {kNamesOnly});
  ASSERT_NE(scene, nullptr);
  const auto* object = static_cast<const ObjectEntity*>(scene->Entities);
  // "/no/floor" is used twice, as the floor and as a texture, so a placeholder has to serve both a
  // scene map and an object map.
  for (const auto& [map, name] :
       std::vector<std::pair<const Map*, const char*>>{{scene->FloorMap, "/no/floor"},
                                                       {scene->SkyMap, "/no/sky"},
                                                       {object->TxtMap, "/no/floor"},
                                                       {object->BmpMap, "/no/bump"}}) {
    ASSERT_NE(map, nullptr) << name;
    EXPECT_STREQ(map->Name, name);
    // A placeholder carries its name but no pixels, so code that samples a map has to look at this
    // pointer first.
    EXPECT_EQ(map->Pixels, nullptr);
  }
  // The first word of BCK2, 4, ends up in the scene flags from bit 8 upward.
  EXPECT_EQ((scene->Flags & SceneBackgroundMask) >> 8, 4u);
}

TEST_F(SceneFormat, WithoutAPaletteNoColourTableIsMade) {
  // One image holds a candidate for each table: fog, an effect element, and a translucent Gouraud
  // object. Loading it twice leaves the palette as the only difference.
  const FormatImage image =
      FormatImage()
          .words("VERS", {u32(8)})
          .words("FOG ", {u32(1), u32(0x808080), i32(10), fixed(0), i32(100), fixed(1), u32(0)})
          .words("LTEF", {u32(0)})
          .string("LENM", "flare")
          .words("LEEL", {u32(0), u32(0x10000), u32(0x8000), u32(LEffectAdd)})
          .words("ENTY", {u32(1), u32(0)})
          .words("OBJT", {u32(SFTrn | SFGur)})
          .words("COLR", {u32(0x80FF0000)})
          .words("ENTY", {u32(3), u32(0)})
          .words("LGHT", {u32(1), f32(1), f32(100), u32(0xFFFFFF)})
          .string("LGTE", "flare");
  Scene* plain = load(image);
  ASSERT_NE(plain, nullptr);
  const auto* object = static_cast<const ObjectEntity*>(plain->Entities);
  EXPECT_EQ(plain->Palette, nullptr);
  EXPECT_EQ(object->TransTable, nullptr);
  EXPECT_EQ(plain->GouraudShadeLUT, nullptr);
  EXPECT_EQ(plain->LightEffects->Elements->LUT, nullptr);
  EXPECT_EQ(plain->FogIndexTable, nullptr);
  EXPECT_EQ(plain->LUTs, nullptr);
  // Linking a light to its effect goes by name and works without a palette.
  EXPECT_EQ(static_cast<const LightEntity*>(object->Next)->LightEffect, plain->LightEffects);

  const PalettePtr palette = makePalette(cubePalette(), Search::Hash);
  Scene* fitted = load(image, {{XELKT_LoadPalette, word(palette.get())}});
  ASSERT_NE(fitted, nullptr);
  // The scene keeps the caller's pointer and makes no copy, so the palette has to stay alive while
  // the scene uses it.
  EXPECT_EQ(fitted->Palette, palette.get());
  EXPECT_NE(static_cast<const ObjectEntity*>(fitted->Entities)->TransTable, nullptr);
  EXPECT_NE(fitted->GouraudShadeLUT, nullptr);
  EXPECT_NE(fitted->LightEffects->Elements->LUT, nullptr);
  EXPECT_NE(fitted->FogIndexTable, nullptr);
}

TEST_F(SceneFormat, ACameraWithAParentIsSavedWithItAndLoadedLinked) {
  Scene* scene = load(FormatImage()
                          .words("VERS", {u32(8)})
                          .words("ENTY", {u32(4), u32(0)})
                          .string("NAME", "rig")
                          .words("ENTY", {u32(666), u32(0)})
                          .string("PRNT", "rig"));
  ASSERT_NE(scene, nullptr);
  // The parent is resolved from the name "rig" to the entity record itself, so the check compares
  // pointers.
  EXPECT_EQ(scene->Camera->Parent, scene->Entities);
  const std::vector<uint8_t> image = saveImage(scene);
  const auto chunks = chunksOf(image);
  // The camera is written after the listed entities, so its parent stands earlier in the image. It
  // gets a CMRA chunk although the loaded image had none.
  EXPECT_EQ(chunks.back().first, "CMRA");
  Scene* again = reload(scene);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Camera->Parent, again->Entities);
}

TEST_F(SceneFormat, ReferencedRecordsWithoutNamesAreSavedUnderMadeUpNames) {
  Scene* scene =
      load(FormatImage()
               .words("VERS", {u32(8)})
               .words("LTEF", {u32(5)})
               .string("LENM", "flare")
               .words("ENTY", {u32(4), u32(0)})
               .string("NAME", "entity 1")  // the made-up name of the second entity is taken
               .words("ENTY", {u32(4), u32(0)})
               .string("NAME", "rig")
               .words("ENTY", {u32(3), u32(0)})
               .string("LGTE", "flare")
               .string("PRNT", "rig"));
  ASSERT_NE(scene, nullptr);
  Entity* rig = scene->Entities->Next;
  // The name is given back to the engine's heap because the fixture checks that heap, and the
  // pointer is cleared so that freeing the scene does not release it a second time.
  XELK_free(rig->Name);
  rig->Name = nullptr;
  XELK_free(scene->LightEffects->Name);
  scene->LightEffects->Name = nullptr;
  Scene* again = reload(scene);
  ASSERT_NE(again, nullptr);
  // The list keeps its order through the save: "entity 1", the former rig, then the light.
  const Entity* light = again->Entities->Next->Next;
  EXPECT_EQ(light->Parent, again->Entities->Next);
  // The name "entity 1" belongs to another entity, so the writer goes on to "entity 2" and the
  // light's parent link stays unambiguous. The effects have no such clash and get "effect 1".
  EXPECT_STREQ(light->Parent->Name, "entity 2");
  EXPECT_EQ(static_cast<const LightEntity*>(light)->LightEffect, again->LightEffects);
  EXPECT_STREQ(again->LightEffects->Name, "effect 1");
}

TEST_F(SceneFormat, SceneChunksSetTheirFieldsAndFlags) {
  Scene* scene = load(FormatImage()
                          .words("VERS", {u32(8)})
                          .words("FOG ", {u32(1), u32(0x102030), i32(10), fixed(0.25), i32(900),
                                          fixed(0.75), u32(SceneFogFlagA | 0x4)})
                          .words("GAMB", {f32(0.5f)})
                          .words("BACK", {u32(2), u32(0x405060), u32(9)})
                          .words("SHDW", {u32(SceneShadows)}),
                      {kNamesOnly});
  ASSERT_NE(scene, nullptr);
  // Three chunks add to one flags word: the fog kind 1 at bit 12, the background kind 2 at bit 8,
  // and the shadow flag. The extra 0x4 in the fog chunk has no term in the expected sum, so it
  // must not get through.
  EXPECT_EQ(scene->Flags, (1u << 12) | SceneFogFlagA | (2u << 8) | SceneShadows);
  EXPECT_EQ(scene->FogColor, 0x102030u);
  // The level is stored in 16.16 form: 0.75 × 65536 = 49152, which is 0xC000.
  EXPECT_EQ(scene->FogMaxLevel, 0xC000);
  EXPECT_EQ(scene->AmbientBrightness, 0.5f);
  EXPECT_EQ(scene->AmbientScale, 1.0f);
  // Half of 255 is 127.5; without the fraction each of the three colour bytes is 127, which makes
  // 0x7F7F7F.
  EXPECT_EQ(scene->AmbientColor, 127u * 0x010101u);
  EXPECT_EQ(scene->BackColor, 0x405060u);
  EXPECT_EQ(scene->BackValue, 9u);
  // BACK has three words and no room for a detail value, so the field stays 0.
  EXPECT_EQ(scene->BackDetail, 0u);
}

TEST_F(SceneFormat, AMorphObjectLinksItsKeysToItsFormsAndTakesTheShapeOfFrame0) {
  // Each MFNM opens a form and the VRTX after it fills it, four words to a vertex, so twelve words
  // make three vertices. Each MFKF key likewise takes its form from the MKFN that follows.
  Scene* scene = load(FormatImage()
                          .words("VERS", {u32(8)})
                          .words("ENTY", {u32(2), u32(0)})
                          .words("MOBJ", {u32(0)})
                          .string("MFNM", "low")
                          .words("VRTX", {f32(0), f32(0), f32(0), u32(0), f32(1), f32(0), f32(0),
                                          u32(0), f32(0), f32(1), f32(0), u32(0)})
                          .string("MFNM", "high")
                          .words("VRTX", {f32(0), f32(0), f32(5), u32(0), f32(1), f32(0), f32(5),
                                          u32(0), f32(0), f32(1), f32(5), u32(0)})
                          .words("MFKF", {u32(0), u32(KFInterpolate)})
                          .string("MKFN", "high")
                          .words("MFKF", {u32(10), u32(KFInterpolate), f32(0.5f), f32(0), f32(0)})
                          .string("MKFN", "low")
                          .words("FACE", {u32(0), u32(1), u32(2), f32(0), f32(0), f32(0), f32(0),
                                          f32(0), f32(0), i32(0)}));
  ASSERT_NE(scene, nullptr);
  const auto& morph = *static_cast<const MorphEntity*>(scene->Entities);
  EXPECT_EQ(morph.FormCount, 2u);
  EXPECT_EQ(morph.VertexCount, 3u);
  const auto* first = reinterpret_cast<const MorphKeyframe*>(morph.MorphKeys.First);
  const auto* second = reinterpret_cast<const MorphKeyframe*>(morph.MorphKeys.Last);
  // Forms keep the order of the image, "low" then "high". The first key names "high", so it must
  // point at the second form.
  EXPECT_EQ(first->Form, morph.Forms->Next);
  EXPECT_EQ(second->Form, morph.Forms);
  EXPECT_EQ(second->Key.Tension, 0.5f);
  EXPECT_EQ(morph.Faces[0].Owner, &morph);
  // The normals were made for every form.
  EXPECT_NE(morph.Forms->Data[5], 0.0f);
}

TEST_F(SceneFormat, GlowInVersion2IsOne1616ValueAndGlowingObjectsShareBuffers) {
  const PalettePtr palette = makePalette(cubePalette(), Search::Hash);
  FormatImage image;
  image.words("VERS", {u32(2)});
  for (int i = 0; i < 2; ++i) {
    image.words("ENTY", {u32(1), u32(0)})
        .words("OBJT", {u32(SFGlow)})
        .words("COLR", {u32(0xFF8000)});
    // Version 2 stores a single word, 2.5 × 65536 = 163,840, so the second glow value has to come
    // from the reader, which sets it to 1.
    image.words("GLOW", {fixed(2.5)});
  }
  Scene* scene = load(image, {{XELKT_LoadPalette, word(palette.get())}});
  ASSERT_NE(scene, nullptr);
  const auto* object = static_cast<const ObjectEntity*>(scene->Entities);
  EXPECT_EQ(object->Glow[0], 2.5f);
  EXPECT_EQ(object->Glow[1], 1.0f);
  ASSERT_NE(scene->GlowBuffers, nullptr);
  EXPECT_EQ(scene->GlowBuffers->Next, nullptr);
  // Both objects have the same colour and glow; they hold one buffer between them, and its count
  // of 2 records both users.
  EXPECT_EQ(scene->GlowBuffers->UseCount, 2u);
  EXPECT_EQ(object->GlowBuffer, scene->GlowBuffers);
  EXPECT_NE(scene->GlowBuffers->TintLUT, nullptr);
}

TEST_F(SceneFormat, IsXelkTellsFilesByTheirHeader) {
  const std::vector<uint8_t> scene = FormatImage().words("VERS", {u32(8)}).bytes();
  // It starts with FORM like a scene but has another type in bytes 8 to 11. It can be read, so the
  // expected result is answer 0 with error 0, unlike a missing file, which gives error -1.
  const std::vector<uint8_t> ilbm = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M'};
  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;
    const char* file;
    uint32_t answer;
    int32_t error;
  };
  const std::string path = testing::TempDir() + "is.xelk";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(scene.data(), 1, scene.size(), out);
  // Closed before the loop so that the bytes are on disk when the engine opens the file by name.
  std::fclose(out);
  for (const Case& c :
       {Case{"a scene in memory", &scene, nullptr, 1, 0}, Case{"a picture", &ilbm, nullptr, 0, 0},
        Case{"a scene file", nullptr, path.c_str(), 1, 0},
        Case{"a missing file", nullptr, "/no/such/file", 0, -1},
        Case{"no source", nullptr, nullptr, 0, -1}}) {
    // Set anew for each case, so a result left by the case before cannot pass for this one's.
    int32_t error = 7;
    // Both source tags are in each list and the unused one is null, so the engine has to treat a
    // null source as absent.
    const TagItem tags[] = {{XELKT_IsFileName, word(c.file)},
                            {XELKT_IsBuffer, word(c.bytes != nullptr ? c.bytes->data() : nullptr)},
                            {XELKT_IsError, word(&error)},
                            {TAG_DONE, 0}};
    EXPECT_EQ(XELK_IsXELKA(tags), c.answer) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  std::remove(path.c_str());
}

TEST_F(SceneFormat, SavingToAFileReturnsItsLengthAndWithoutADestinationFails) {
  Scene* scene = load(
      FormatImage().words("VERS", {u32(8)}).words("ENTY", {u32(4), u32(0)}).string("NAME", "v"));
  ASSERT_NE(scene, nullptr);
  const std::string path = testing::TempDir() + "saved.xelk";
  int32_t error = 7;
  const TagItem toFile[] = {{XELKT_SaveFileName, word(path.c_str())},
                            {XELKT_SaveError, word(&error)},
                            {TAG_DONE, 0}};
  const uint32_t written = XELK_SaveSceneA(scene, toFile);
  EXPECT_EQ(error, 0);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::fseek(file, 0, SEEK_END);
  // With the position at the end of a file opened in binary mode, ftell gives its length in bytes.
  EXPECT_EQ(long(written), std::ftell(file));
  std::fclose(file);
  // The same scene saved to memory must come out at the same length as on disk.
  EXPECT_EQ(saveImage(scene).size(), written);
  std::remove(path.c_str());
  const TagItem nowhere[] = {{XELKT_SaveError, word(&error)}, {TAG_DONE, 0}};
  EXPECT_EQ(XELK_SaveSceneA(scene, nowhere), 0u);
  EXPECT_EQ(error, -1);
  // The call before left -1 here, which is also the value expected next, so without the reset the
  // following check could pass on the old result.
  error = 7;
  EXPECT_EQ(XELK_SaveSceneA(nullptr, toFile), 0u);
  EXPECT_EQ(error, -1);
}

// A plain TEST without the fixture, since no scene is loaded here; the calls just have to hand
// back the pointer they were given.
TEST(ReservedEntries, GiveBackTheirArgument) {
  const TagItem tags[] = {{TAG_DONE, 0}};
  EXPECT_EQ(XELK_LoadObjectA(tags), tags);
  EXPECT_EQ(XELK_SaveObjectA(tags), tags);
}

}  // namespace
}  // namespace xelk::test

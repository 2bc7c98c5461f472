// Files of several versions, put together from the format's tables, loaded, saved and loaded
// again: the second save repeats the first byte for byte and the scenes are equal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/files/format_image.h"
#include "tests/files/scene_files.h"
#include "tests/support/counting_heap.h"
#include "xelk/color_model.h"
#include "xelk/keyframe.h"
#include "xelk/scene_ops.h"

namespace xelk::test {
namespace {

// Builds a scene image for each of the format versions 0, 3, 5 and 7 and sends it through load,
// save, load and save to see that the second trip changes nothing. The version builders write the
// chunks particular to their version and, from version 3 on, take effects, morph objects and
// lights from shared helpers. Chunks act on the entity, form, key or effect opened last, so their
// order is part of the data. A separate test loads versions 0 and 3 and compares single fields
// with the values the old encodings become.
std::vector<Word> triangleFaces(bool integers) {
  // The same number in two encodings: 1 is written as 0x00000001 for integers and as 0x3F800000,
  // the bits of 1.0f, for floats.
  const auto t = [integers](float value) { return integers ? i32(int32_t(value)) : f32(value); };
  return {u32(0), u32(1), u32(2), t(0), t(0), t(0), t(255), t(255), t(0), i32(0x10),
          u32(2), u32(1), u32(0), t(1), t(2), t(3), t(4),   t(5),   t(6), i32(-1)};
}

FormatImage version0() {
  FormatImage image;
  image.words("CLIP", {i32(2), i32(8000)})
      .words("GAMB", {f32(0.25f)})
      .words("BACK", {u32(0), u32(0x203040), u32(5)});
  image.words("ENTY", {u32(1), u32(0x01000000)}).string("NAME", "base");
  // Positions are plain integers in this version and the ROT2 angles are 16.16, so 10.5 is stored
  // as 688128.
  image.words("POSN", {i32(1), i32(2), i32(3)})
      .words("ROT2", {fixed(10.5), fixed(0), fixed(-3.25)});
  image.words("PIVT", {i32(0), i32(4), i32(0)});
  // Two records of 11 words: frame, position, rotation in 16.16, three floats and a flag word. The
  // flag words 2 and 0 come out as KFInterpolate alone and as KFInterpolate with KFSpline, which
  // the test of old versions checks.
  image.words("KEY2",
              {u32(0),    i32(1),    i32(2), i32(3),  fixed(0), fixed(90), fixed(0), f32(0.1f),
               f32(0.2f), f32(0.3f), u32(2), u32(30), i32(4),   i32(5),    i32(6),   fixed(45),
               fixed(0),  fixed(0),  f32(0), f32(0),  f32(0),   u32(0)});
  image.words("OBJT", {u32(SFGlow | SFTxt)});
  image.words("AVTX", {i32(0), i32(0), i32(0), f32(0.5f), u32(1), i32(100), i32(0), i32(0), f32(1),
                       u32(0), i32(0), i32(100), i32(0), f32(0), u32(0)});
  image.words("FACE", triangleFaces(true))
      .words("COLR", {u32(0x00FF8040)})
      .string("TXTR", "bricks");
  image.words("MFLT", {u32(0), u32(1), u32(0), u32(0)}).words("GLOW", {fixed(1.5)});
  image.words("ENTY", {u32(4), u32(0)}).string("NAME", "box").string("PRNT", "base");
  image.words("ROTN", {i32(1), i32(2), i32(3)});
  // The same 11 words as KEY2, but with the rotation in whole numbers. KEYF further down leaves
  // out the three floats and has 8 words a record.
  image.words("FKEY", {u32(5), i32(7), i32(8), i32(9), i32(10), i32(11), i32(12), f32(0), f32(0),
                       f32(0), u32(0)});
  image.words("ENTY", {u32(666), u32(0x01000000)});
  image.words("KEYF", {u32(0), i32(0), i32(-100), i32(-500), i32(0), i32(0), i32(0), u32(0),
                       u32(50), i32(100), i32(-100), i32(-500), i32(10), i32(0), i32(0), u32(0)});
  image.words("CMRA", {u32(0)});
  return image;
}

void addMorph(FormatImage& image, uint32_t keyFlags, uint32_t surface) {
  image.words("ENTY", {u32(2), u32(0x01000000)})
      .string("NAME", "blob")
      .words("MOBJ", {u32(surface)});
  // MFNM opens a form that the next VRTX fills, and MKFN names the form shown by the MFKF before
  // it. Both forms need the same number of vertices, three here.
  image.string("MFNM", "flat");
  image.words("VRTX", {f32(0), f32(0), f32(0), u32(0), f32(10), f32(0), f32(0), u32(0), f32(0),
                       f32(10), f32(0), u32(0)});
  image.string("MFNM", "tall");
  image.words("VRTX", {f32(0), f32(0), f32(3), u32(0), f32(10), f32(0), f32(3), u32(0), f32(0),
                       f32(10), f32(9), u32(0)});
  image.words("MFKF", {u32(0), u32(keyFlags), f32(0), f32(0), f32(0)}).string("MKFN", "flat");
  // The key before this one has all five words; this one stops after its first float, so a full
  // and a shortened MFKF both get read.
  image.words("MFKF", {u32(20), u32(keyFlags), f32(0.5f)}).string("MKFN", "tall");
  image.words("FACE", triangleFaces(false)).words("COLR", {u32(0x40FF00)});
}

// LGTE names the effect made by addEffect, so the image needs that too: an effect that does not
// exist is refused. The caller chooses the flags because the bits differ by version; version 3
// passes 1 where version 7 passes KFInterpolate.
void addLight(FormatImage& image, uint32_t flags) {
  image.words("ENTY", {u32(3), u32(0x01000000)}).string("NAME", "lamp");
  image.words("POSN", {f32(-100), f32(-200), f32(50)});
  image.words("LGHT", {u32(1), f32(0.8f), f32(700), u32(0xFFEEDD)}).string("LGTE", "flare");
  image.words("LIKF", {u32(0), f32(0.2f), f32(0), f32(0), f32(0), u32(flags), u32(40), f32(1),
                       f32(0), f32(0), f32(0), u32(flags)});
}

void addEffect(FormatImage& image) {
  image.words("LTEF", {u32(77)}).string("LENM", "flare");
  image.words("LEEL", {i32(0x10000), i32(0x8000), i32(0x4000), u32(LEffectAdd)})
      .string("LEEN", "core");
  image.string("LEEM", "glint");
  // LEEN and LEEM go to the LEEL before them, so the first element has a name and a map and this
  // one has neither.
  image.words("LEEL", {i32(-0x8000), i32(0x20000), i32(0x2000), u32(LEffectMix)});
}

FormatImage version3() {
  FormatImage image;
  image.words("VERS", {u32(3)}).words("CLIP", {i32(1), i32(20000)});
  // The id is copied as exactly four bytes, so FOG needs its trailing space.
  image.words("FOG ", {u32(1), u32(0x5A6A80), i32(700), fixed(0), i32(2600), fixed(0.875), u32(0)});
  image.words("GAMB", {f32(0.3f), f32(1.5f)})
      .words("BCK2", {u32(2), u32(0x101010), u32(0), u32(3)})
      .string("FLOR", "tiles");
  image.words("SHDW", {u32(SceneShadows)});
  addEffect(image);
  addMorph(image, 2, SFGur | SFGlow);
  // This and GLOW belong to the morph object, which is still the open entity. After addLight they
  // would fall to the light.
  image.words("KEY3", {u32(0), f32(1), f32(2), f32(3), f32(4), f32(5), f32(6), f32(0), f32(0),
                       f32(0), u32(0), f32(2), f32(2), f32(2)});
  image.words("GLOW", {f32(0.5f), f32(0.25f)});
  addLight(image, 1);
  image.words("ENTY", {u32(666), u32(0)}).words("CMRA", {u32(1), f32(50)});
  return image;
}

FormatImage version5() {
  FormatImage image;
  image.words("VERS", {u32(5)}).words("CLIP", {f32(0.5f), f32(4000)});
  addEffect(image);
  const uint32_t surface =
      SFTrn | SFTxt | SFEnv | SFBmp | SFPrs | SFGlow | SFLightEffect | SFBaseLight;
  image.words("ENTY", {u32(1), u32(0x01000000)})
      .string("NAME", "all")
      .words("OBJT", {u32(surface)});
  image.words("AVTX", {f32(0), f32(0), f32(0), f32(0.5f), u32(0), f32(1), f32(0), f32(0), f32(1),
                       u32(0), f32(0), f32(1), f32(0), f32(0), u32(0)});
  image.words("FACE", triangleFaces(false)).words("COLR", {u32(0x80FFFFFF)});
  image.string("ENVR", "sky")
      .string("TXTR", "bricks")
      .string("BUMP", "bumps")
      .string("TRNS", "alpha");
  image.words("MFLT", {u32(1), u32(2), u32(3), u32(4)})
      .string("SPRE", "flare")
      .words("SPTR", {i32(-0x5A0000)});
  image.words("PCOR", {u32(4)}).words("GLOW", {f32(2), f32(0.5f)});
  // The first word is the record size: 28 bytes are 7 words, the frame, three floats, the flags
  // and two glow values. With the records for frames 0 and 10 the chunk holds 60 bytes.
  image.words("GLWK", {u32(28), u32(0), f32(0), f32(0), f32(0), u32(KFInterpolate), f32(1),
                       f32(0.5f), u32(10), f32(0.1f), f32(0.2f), f32(0.3f),
                       u32(KFInterpolate | KFSpline), f32(3), f32(0.5f)});
  image.words("RDST", {f32(1), f32(2), f32(3), f32(4)});
  image.words("KEY3", {u32(3), f32(1), f32(2), f32(3), f32(4), f32(5), f32(6), f32(0), f32(0),
                       f32(0), u32(2), f32(1), f32(1), f32(1)});
  addLight(image, 0);
  return image;
}

FormatImage version7() {
  FormatImage image;
  image.words("VERS", {u32(7)}).words("CLIP", {f32(1), f32(32768)});
  image.words("BCK2", {u32(1), u32(0), u32(0), u32(0)}).string("BMAP", "sky");
  addEffect(image);
  addMorph(image, KFInterpolate | KFSpline, SFGur);
  image.words("SIZE", {f32(2), f32(1), f32(0.5f)});
  addLight(image, KFInterpolate);
  // A parent that does not exist is refused, so this needs the lamp that addLight makes.
  image.words("ENTY", {u32(666), u32(0x01000000)}).string("NAME", "eye").string("PRNT", "lamp");
  image.words("CMRA", {u32(0), f32(60)});
  // Records of 24 bytes, one word less than in GLWK because a key holds a single angle: 60 at
  // frame 0 and 30 at frame 99.
  image.words("FOVK", {u32(24), u32(0), f32(0), f32(0), f32(0), u32(KFInterpolate), f32(60),
                       u32(99), f32(0), f32(0), f32(0), u32(KFInterpolate | KFSpline), f32(30)});
  return image;
}

struct VersionFile {
  const char* name;
  // A function and not an image, so a case builds its image only when its test runs.
  FormatImage (*image)();
};

class RoundTrip : public testing::TestWithParam<VersionFile> {
 protected:
  void SetUp() override { XELK_SetRenderColorModel(XELK_CLUT8); }
};

TEST_P(RoundTrip, ASecondSaveRepeatsTheFirstAndTheScenesAreEqual) {
  CountingHeap heap;
  const LoadResult first = loadImage(GetParam().image().bytes(), {kNamesOnly});
  ASSERT_NE(first.scene, nullptr);
  const std::vector<uint8_t> saved = saveImage(first.scene);
  ASSERT_FALSE(saved.empty());
  const LoadResult second = loadImage(saved, {kNamesOnly});
  ASSERT_NE(second.scene, nullptr);
  EXPECT_EQ(saveImage(second.scene), saved);
  // Equal saves would not reveal a field the writer leaves out, since both would lack it.
  // Comparing the scenes can, because the first came from the old image and the second from the
  // save.
  EXPECT_EQ(sceneText(first.scene), sceneText(second.scene));
  for (Scene* scene : {first.scene, second.scene}) XELK_FreeScene(scene);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

// What the old encodings become.
TEST(OldVersions, ReadIntoTheFieldsOfTheCurrentOne) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  CountingHeap heap;
  const LoadResult zero = loadImage(version0().bytes(), {kNamesOnly});
  ASSERT_NE(zero.scene, nullptr);
  const auto& base = *static_cast<const ObjectEntity*>(zero.scene->Entities);
  EXPECT_EQ(base.Vertices[1].Position[0], 100.0f);
  EXPECT_EQ(base.Faces[0].TexCoord[3], 255.0f);
  EXPECT_EQ(base.Glow[0], 1.5f);
  // Version 0 stores a single glow value, and the second is filled in as 1.0.
  EXPECT_EQ(base.Glow[1], 1.0f);
  // The list points to the common key part, so the cast holds only as long as Key is the first
  // member of EntityKeyframe.
  const auto* key = reinterpret_cast<const EntityKeyframe*>(base.EntityKeys.First);
  EXPECT_EQ(key->Rotation[1], 90.0f);
  EXPECT_EQ(key->Key.Flags, KFInterpolate);
  EXPECT_EQ(reinterpret_cast<const EntityKeyframe*>(base.EntityKeys.Last)->Key.Flags,
            KFInterpolate | KFSpline);
  const Entity& box = *base.Next;
  EXPECT_EQ(box.Parent, &base);
  EXPECT_EQ(box.Rotation[2], 3.0f);
  EXPECT_EQ(reinterpret_cast<const EntityKeyframe*>(box.EntityKeys.First)->Rotation[0], 10.0f);
  // CMRA had one word and no angle, so the field of view falls back to 45.
  EXPECT_EQ(zero.scene->Camera->FieldOfView, 45.0f);
  EXPECT_EQ(zero.scene->BackDetail, 0u);
  const LoadResult three = loadImage(version3().bytes(), {kNamesOnly});
  ASSERT_NE(three.scene, nullptr);
  const auto& light = *static_cast<const LightEntity*>(three.scene->Entities->Next);
  EXPECT_EQ(light.IntensityKeys.First->Flags,
            KFInterpolate);  // the old linear bit of intensity keys is bit 0
  // The morph keys carried 2 for this, not 1, so how a flag is converted depends on the kind of
  // key as well as on the version.
  EXPECT_EQ(static_cast<const MorphEntity*>(three.scene->Entities)->MorphKeys.First->Flags,
            KFInterpolate);
  for (Scene* scene : {zero.scene, three.scene}) XELK_FreeScene(scene);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

INSTANTIATE_TEST_SUITE_P(
    Versions, RoundTrip,
    testing::Values(VersionFile{"version0", version0}, VersionFile{"version3", version3},
                    VersionFile{"version5", version5}, VersionFile{"version7", version7}),
    [](const testing::TestParamInfo<VersionFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xelk::test

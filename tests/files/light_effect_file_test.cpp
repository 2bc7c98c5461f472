// Light-effect files: one effect saved and loaded, several effects in one file, loading into a
// scene, and the colour tables a palette brings.
#include "xelk/light_effect_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/files/format_image.h"
#include "tests/files/scene_files.h"
#include "tests/support/counting_heap.h"
#include "tests/support/palette_fixture.h"
#include "xelk/color_model.h"
#include "xelk/light_effect.h"
#include "xelk/lut.h"
#include "xelk/scene_ops.h"

namespace xelk::test {
namespace {

// Saves light effects to a memory buffer, loads them back and checks the fields, the order of the
// lists and who must free what. The fixture's saveEffect and loadEffects wrap the two engine calls
// and check the reported error as well, so the tests deal only with images and effects. Effects
// loaded with a scene tag belong to that scene and go with it; without one the test frees them
// itself, using this tag list. The heap check comes last in each test.
const TagItem kFreeAll[] = {{XELKT_LEffectFreeAll, 1}, {TAG_DONE, 0}};

class LightEffectFile : public testing::Test {
 protected:
  void SetUp() override { XELK_SetRenderColorModel(XELK_CLUT8); }

  // A scene holding a map "glint" (from the raw-block hook) and one effect already.
  Scene* sceneWithMap() {
    const LoadResult loaded = loadImage(FormatImage()
                                            .words("VERS", {u32(8)})
                                            .words("LTEF", {u32(1)})
                                            .string("LENM", "old")
                                            .words("LEEL", {u32(0), u32(0), u32(0), u32(0)})
                                            .string("LEEM", "glint")
                                            .bytes(),
                                        {kRawMaps});
    return loaded.scene;
  }

  std::vector<uint8_t> saveEffect(LightEffect* effect) {
    std::vector<uint8_t> buffer(4096);
    int32_t error = 7;
    const TagItem tags[] = {{XELKT_LESaveBuffer, word(buffer.data())},
                            {XELKT_LESaveError, word(&error)},
                            {TAG_DONE, 0}};
    // The save returns the number of bytes written, 0 when it fails, and the buffer shrinks to
    // that. No size goes in with the tags, so an effect's image has to fit in 4096 bytes. The next
    // line ties the two results together: an empty image must come with -1, any other with 0.
    buffer.resize(XELK_SaveLightEffectA(effect, tags));
    EXPECT_EQ(error, buffer.empty() ? -1 : 0);
    return buffer;
  }

  LightEffect* loadEffects(const std::vector<uint8_t>& image, std::vector<TagItem> extra = {}) {
    int32_t error = 7;
    std::vector<TagItem> tags = {{XELKT_LELoadBuffer, word(image.data())},
                                 {XELKT_LELoadError, word(&error)},
                                 {XELKT_LELoadMapHook, word(reinterpret_cast<void*>(&rawMapHook))}};
    tags.insert(tags.end(), extra.begin(), extra.end());
    // TAG_DONE ends the list, so the extra tags have to be in before it.
    tags.push_back({TAG_DONE, 0});
    LightEffect* loaded = XELK_LoadLightEffectA(tags.data());
    // A file without effects gives null with error 0, so the pointer is left for the caller to
    // check.
    EXPECT_EQ(error, 0);
    return loaded;
  }

  CountingHeap heap_;
};

TEST_F(LightEffectFile, AnEffectWithTwoElementsComesBackSortedWithItsFieldsAndMapNames) {
  Scene* scene = sceneWithMap();
  ASSERT_NE(scene, nullptr);
  LightEffect* effect = scene->LightEffects;
  // The element already in the effect sits at axis position 0. This one, at 0x18000, is allocated
  // after it and must still come back first.
  const TagItem second[] = {{XELKT_LEElementAxisPos, 0x18000},
                            {XELKT_LEElementSize, 0x3000},
                            {XELKT_LEElementLevel, 0x100},
                            {XELKT_LEElementMode, LEffectSub},
                            {XELKT_LEElementName, word("rim")},
                            {XELKT_LEElementEffect, word(effect)},
                            {TAG_DONE, 0}};
  ASSERT_NE(XELK_AllocLEffectElementA(second), nullptr);
  const std::vector<uint8_t> image = saveEffect(effect);
  ASSERT_FALSE(image.empty());

  LightEffect* loaded = loadEffects(image, {{XELKT_LELoadScene, word(scene)}});
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Next, nullptr);
  EXPECT_EQ(effect->Next, loaded);  // appended to the scene's effects
  EXPECT_STREQ(loaded->Name, "old");
  EXPECT_EQ(loaded->UserValue, 1u);
  const LEffectElement* first = loaded->Elements;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->Next, nullptr);
  EXPECT_STREQ(first->Name, "rim");  // the larger axis position first
  EXPECT_EQ(first->Size, 0x3000);
  EXPECT_EQ(first->Level, 0x100);
  EXPECT_EQ(first->Mode, LEffectSub);
  EXPECT_EQ(first->Next->Map, effect->Elements->Map);  // the scene's map, shared by name
  EXPECT_EQ(first->Next->LUT, nullptr);
  // The load put the new effect into the scene's list, so this one call frees both effects.
  // Freeing loaded as well would release its blocks twice.
  XELK_FreeScene(scene);
  EXPECT_TRUE(heap_.everyBlockFreedOnce());
}

TEST_F(LightEffectFile, TwoEffectSectionsLoadAsTwoEffectsTheSecondFirst) {
  // The loader has to step over ANNO between the sections: 8 bytes of header, 3 of data and a pad
  // byte, 12 in all. The second effect has no name, which shows that "one" does not carry over to
  // it.
  const std::vector<uint8_t> image = FormatImage()
                                         .words("VERS", {u32(8)})
                                         .words("LTEF", {u32(1)})
                                         .string("LENM", "one")
                                         .raw("ANNO", {1, 2, 3})
                                         .words("LTEF", {u32(2)})
                                         .words("LEEL", {u32(0), u32(0), u32(0), u32(LEffectMix)})
                                         .bytes();
  PalettePtr palette = makePalette(cubePalette(), Search::Hash);
  LightEffect* loaded = loadEffects(image, {{XELKT_LELoadPalette, word(palette.get())}});
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->UserValue, 2u);
  EXPECT_EQ(loaded->Name, nullptr);
  ASSERT_NE(loaded->Elements, nullptr);
  ASSERT_NE(loaded->Elements->LUT, nullptr);
  EXPECT_EQ(loaded->Elements->LUT->Type, LUTMix);
  ASSERT_NE(loaded->Next, nullptr);
  EXPECT_STREQ(loaded->Next->Name, "one");
  // Without a scene the tables are the caller's, as the effects are.
  XELK_FreeLUTA(loaded->Elements->LUT, nullptr);
  XELK_FreeLightEffectA(loaded, kFreeAll);
  // Left to the end of the scope, the palette would be freed only after the check and count as a
  // leak.
  palette.reset();
  EXPECT_TRUE(heap_.everyBlockFreedOnce());
}

TEST_F(LightEffectFile, AnEffectWithoutANameIsWrittenWithoutOneAndAFileWithoutEffectsLoadsAsNone) {
  LightEffect* effect = XELK_AllocLightEffectA(nullptr);
  ASSERT_NE(effect, nullptr);
  const std::vector<uint8_t> image = saveEffect(effect);
  // Each of the two chunks is 8 bytes of id and size and one 4-byte word. A LENM chunk, even with
  // an empty name, would make the image longer than 36.
  EXPECT_EQ(image.size(), 12u + 12u + 12u);  // header, version, effect
  LightEffect* loaded = loadEffects(image);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Name, nullptr);
  XELK_FreeLightEffectA(loaded, kFreeAll);
  XELK_FreeLightEffectA(effect, kFreeAll);
  EXPECT_EQ(loadEffects(FormatImage().words("VERS", {u32(8)}).bytes()), nullptr);
  EXPECT_EQ(saveEffect(nullptr).size(), 0u);
  EXPECT_TRUE(heap_.everyBlockFreedOnce());
}

}  // namespace
}  // namespace xelk::test

/*
 * Checks light effects, which are named records holding a linked list of elements, and may
 * themselves be linked into a scene. The tests describe a record by tags, allocate it and look at
 * its fields, or at the order of the element names after adding and sorting. Freeing covers one
 * record or, with a free-all tag, that record and those after it. The counting heap is used to
 * show that the free calls and XELK_FreeScene release each block once.
 */
#include "xelk/light_effect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/counting_heap.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace {

// 1.0 in 16.16 fixed point, the default for an element's position, size and level.
constexpr int32_t kOne = 0x10000;

const TagItem kNoTags[] = {{TAG_DONE, 0}};

// An effect holding one element per position, each named by its index in `positions`.
LightEffect* effectWith(const std::vector<int32_t>& positions) {
  LightEffect* effect = XELK_AllocLightEffectA(kNoTags);
  for (size_t i = 0; i < positions.size(); ++i) {
    // This string dies at the end of each pass, so the helper works only because the element
    // copies its name.
    const std::string name = std::to_string(i);
    const TagItem tags[] = {{XELKT_LEElementName, reinterpret_cast<uintptr_t>(name.c_str())},
                            {XELKT_LEElementAxisPos, static_cast<uint32_t>(positions[i])},
                            {XELKT_LEElementEffect, reinterpret_cast<uintptr_t>(effect)},
                            {TAG_DONE, 0}};
    // The result is dropped because the effect tag links the element into the effect, which then
    // owns it.
    XELK_AllocLEffectElementA(tags);
  }
  return effect;
}

// Every element must have a name: building a std::string from a null pointer is undefined.
// effectWith names all of its elements.
std::vector<std::string> namesOf(const LightEffect* effect) {
  std::vector<std::string> names;
  for (const LEffectElement* e = effect->Elements; e != nullptr; e = e->Next)
    names.push_back(e->Name);
  return names;
}

const TagItem kFreeAllEffects[] = {{XELKT_LEffectFreeAll, 1}, {TAG_DONE, 0}};

TEST(LightEffectElement, TagsSetTheFieldsAndAbsentTagsTakeTheirDefaults) {
  int mapStandIn = 0;
  // The address is only compared with the element's Map field; nothing here reads through it.
  auto* map = reinterpret_cast<Map*>(&mapStandIn);
  struct Case {
    const char* what;
    std::vector<TagItem> tags;
    Map* map;
    int32_t axisPos, size, level;
    uint32_t mode;
  };
  // The defaults are 1.0 and not 0, so a tag that carries 0 has to be told apart from a missing
  // tag. In the second case -0x8000 is -0.5, passed as unsigned tag data and read back as signed.
  const std::vector<Case> cases = {
      {"no tags", {}, nullptr, kOne, kOne, kOne, LEffectAdd},
      {"every tag",
       {{XELKT_LEElementMap, reinterpret_cast<uintptr_t>(map)},
        {XELKT_LEElementAxisPos, static_cast<uint32_t>(-0x8000)},
        {XELKT_LEElementSize, 0x20000},
        {XELKT_LEElementLevel, 0x4000},
        {XELKT_LEElementMode, LEffectMix}},
       map,
       -0x8000,
       0x20000,
       0x4000,
       LEffectMix},
      {"zero values are values, not absences",
       {{XELKT_LEElementAxisPos, 0}, {XELKT_LEElementSize, 0}, {XELKT_LEElementLevel, 0}},
       nullptr,
       0,
       0,
       0,
       LEffectAdd},
  };
  for (const Case& c : cases) {
    std::vector<TagItem> tags = c.tags;
    // Added here so that the case without tags still passes a terminated list.
    tags.push_back({TAG_DONE, 0});
    LEffectElement* element = XELK_AllocLEffectElementA(tags.data());
    ASSERT_NE(element, nullptr) << c.what;
    EXPECT_EQ(element->Map, c.map) << c.what;
    EXPECT_EQ(element->AxisPos, c.axisPos) << c.what;
    EXPECT_EQ(element->Size, c.size) << c.what;
    EXPECT_EQ(element->Level, c.level) << c.what;
    EXPECT_EQ(element->Mode, c.mode) << c.what;
    EXPECT_EQ(element->Name, nullptr) << c.what;
    EXPECT_EQ(element->LUT, nullptr) << c.what;
    EXPECT_EQ(element->Next, nullptr) << c.what;
    XELK_FreeLEffectElementA(element, kNoTags);
  }
}

TEST(LightEffectElement, BlendModesMapToTheirTableTypesAndModeThreeToNone) {
  const std::vector<std::pair<uint32_t, uint32_t>> cases = {
      {LEffectAdd, LUTAdd}, {LEffectSub, LUTSub}, {LEffectMix, LUTMix}, {3, 0},
      {0x104, LUTAdd},  // only bits 0..1 are the mode
  };
  for (const auto& [mode, type] : cases) EXPECT_EQ(lightEffectLutType(mode), type) << mode;
}

TEST(LightEffectLists, NamesAreCopiedAndNewRecordsGoToTheEndOfTheirList) {
  Scene scene{};
  std::string name = "flare";
  const TagItem effectTags[] = {{XELKT_LEffectName, reinterpret_cast<uintptr_t>(name.c_str())},
                                {XELKT_LEffectScene, reinterpret_cast<uintptr_t>(&scene)},
                                {TAG_DONE, 0}};
  LightEffect* first = XELK_AllocLightEffectA(effectTags);
  LightEffect* second = XELK_AllocLightEffectA(effectTags);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Changes the source string after both allocations: a record that had kept the pointer would now
  // read "Xlare".
  name[0] = 'X';
  EXPECT_STREQ(first->Name, "flare");
  EXPECT_NE(first->Name, second->Name);
  EXPECT_EQ(scene.LightEffects, first);
  EXPECT_EQ(first->Next, second);
  EXPECT_EQ(second->Next, nullptr);

  // A null tag list is accepted like an empty one. With no scene tag the effect is linked nowhere,
  // so the test has to free it itself.
  LightEffect* loose = XELK_AllocLightEffectA(nullptr);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->Name, nullptr);
  EXPECT_EQ(second->Next, nullptr);

  LightEffect* effect = effectWith({3, 2, 1});
  EXPECT_EQ(namesOf(effect), (std::vector<std::string>{"0", "1", "2"}));

  // Starts at the head and follows Next, so both effects go with one call. The scene's pointer is
  // stale afterwards and is not used again.
  XELK_FreeLightEffectA(scene.LightEffects, kFreeAllEffects);
  XELK_FreeLightEffectA(loose, kNoTags);
  XELK_FreeLightEffectA(effect, kNoTags);
}

TEST(LightEffectSort, LargestAxisPositionFirstAndEqualPositionsKeepTheirOrder) {
  struct Case {
    std::vector<int32_t> positions;
    std::vector<std::string> order;
  };
  // In the first case 0x10000 occurs at indices 1 and 3, which keep that order, followed by 0x8000
  // and -0x8000. INT32_MIN next to INT32_MAX also rules out comparing by subtraction, since that
  // difference does not fit in 32 bits.
  const std::vector<Case> cases = {
      {{0x8000, 0x10000, -0x8000, 0x10000}, {"1", "3", "0", "2"}},
      {{}, {}},
      {{5}, {"0"}},
      {{1, 2, 3, 4, 5}, {"4", "3", "2", "1", "0"}},
      {{5, 4, 3, 2, 1}, {"0", "1", "2", "3", "4"}},
      {{7, 7, 7}, {"0", "1", "2"}},
      // The comparison is signed: the most negative position goes last, the largest first.
      {{INT32_MIN, INT32_MAX, -1, 0}, {"1", "3", "2", "0"}},
  };
  for (const Case& c : cases) {
    LightEffect* effect = effectWith(c.positions);
    XELK_SortLEffectElements(effect);
    EXPECT_EQ(namesOf(effect), c.order) << ::testing::PrintToString(c.positions);
    XELK_FreeLightEffectA(effect, kNoTags);
  }
  // Sorting a null effect does nothing.
  XELK_SortLEffectElements(nullptr);
}

TEST(LightEffectFree, OnlyTheGivenRecordUnlessFreeAllIsTrueInTheLow16Bits) {
  CountingHeap heap;
  // Freeing one effect takes all of its elements with it, but leaves the effects after it.
  Scene scene{};
  const TagItem inScene[] = {{XELKT_LEffectScene, reinterpret_cast<uintptr_t>(&scene)},
                             {TAG_DONE, 0}};
  LightEffect* first = XELK_AllocLightEffectA(inScene);
  LightEffect* second = XELK_AllocLightEffectA(inScene);
  const TagItem toFirst[] = {{XELKT_LEElementEffect, reinterpret_cast<uintptr_t>(first)},
                             {TAG_DONE, 0}};
  XELK_AllocLEffectElementA(toFirst);
  XELK_AllocLEffectElementA(toFirst);
  // The low 16 bits of 0x10000 are 0, so this counts as false and only the first effect is freed.
  // The fog flags differ here, as they test the whole word.
  const TagItem highBitsOnly[] = {{XELKT_LEffectFreeAll, 0x10000}, {TAG_DONE, 0}};
  XELK_FreeLightEffectA(first, highBitsOnly);
  ASSERT_TRUE(heap.isLive(second));
  EXPECT_EQ(second->Next, nullptr);
  XELK_FreeLightEffectA(second, kNoTags);

  // Freeing from the second element on leaves the first in place; its Next is the caller's.
  LightEffect* effect = effectWith({1, 2, 3});
  // Free-all works from the given element onwards, so passing the second of three frees two and
  // leaves the first.
  const TagItem allElements[] = {{XELKT_LEElementFreeAll, 1}, {TAG_DONE, 0}};
  XELK_FreeLEffectElementA(effect->Elements->Next, allElements);
  ASSERT_TRUE(heap.isLive(effect->Elements));
  EXPECT_STREQ(effect->Elements->Name, "0");
  // Without this, freeing the effect would follow the pointer into the two elements that are
  // already gone.
  effect->Elements->Next = nullptr;
  XELK_FreeLightEffectA(effect, kNoTags);

  // One element alone leaves its successor.
  effect = effectWith({1, 2});
  // Saved before the first element is freed, because its Next cannot be read afterwards. The
  // effect's head is then moved on by hand, so that freeing the effect finds the element that is
  // left.
  LEffectElement* kept = effect->Elements->Next;
  XELK_FreeLEffectElementA(effect->Elements, kNoTags);
  effect->Elements = kept;
  ASSERT_TRUE(heap.isLive(kept));
  EXPECT_STREQ(kept->Name, "1");
  XELK_FreeLightEffectA(effect, kNoTags);

  XELK_FreeLightEffectA(nullptr, kFreeAllEffects);
  XELK_FreeLEffectElementA(nullptr, allElements);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

// Nothing may stay behind: the scene owns its effects and their elements.
TEST(LightEffectFree, AFreedSceneTakesEveryEffectAndElementWithIt) {
  CountingHeap heap;
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  const TagItem inScene[] = {{XELKT_LEffectName, reinterpret_cast<uintptr_t>("flare")},
                             {XELKT_LEffectScene, reinterpret_cast<uintptr_t>(scene)},
                             {TAG_DONE, 0}};
  for (int effects = 0; effects < 3; ++effects) {
    LightEffect* effect = XELK_AllocLightEffectA(inScene);
    const TagItem element[] = {{XELKT_LEElementName, reinterpret_cast<uintptr_t>("ring")},
                               {XELKT_LEElementEffect, reinterpret_cast<uintptr_t>(effect)},
                               {TAG_DONE, 0}};
    // The effects get 0, 1 and 2 elements, so freeing the scene meets an empty list, a single
    // element and a chain.
    for (int elements = 0; elements < effects; ++elements) XELK_AllocLEffectElementA(element);
  }
  XELK_FreeScene(scene);
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

}  // namespace

// The map entries of the engine's function table, called through the module's server task.
#include <gtest/gtest.h>

#include "toolkit/ilbm_writer.h"
#include "xelk/color_model.h"
#include "xelk/map.h"
#include "xelk/module_host.h"
#include "xelk/scene.h"
#include "xelk/typed_call.h"

namespace ilbm = xelk::tools::ilbm;

namespace {

using xelk::toWord;

// Follows one map from loading to freeing with calls made only through the table. The module
// allocates the map, so the module also frees it, and `engine` is declared first so that it
// outlives everything that points into it.
TEST(MapCalls, LoadExtendFindAndFreeThroughTheTable) {
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  XELK_CALL(engine, XELK_SetRenderColorModel, XELK_RGB15);

  ilbm::Picture picture{8, 4, 24, std::vector<uint32_t>(32, ilbm::rgbBits(255, 128, 0))};
  const ilbm::Bytes bytes = ilbm::file(picture);
  Scene scene{};
  int32_t error = 1;
  // Tag data are plain words, so pointers are passed as integers, and what they point at must live
  // through the call.
  const TagItem tags[] = {{XELKT_MapMemory, toWord(bytes.data())},
                          {XELKT_MapName, toWord("sunset")},
                          {XELKT_MapScene, toWord(&scene)},
                          {XELKT_MapError, toWord(&error)},
                          {TAG_DONE, 0}};
  Map* map = XELK_CALL(engine, XELK_LoadMapA, tags);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(map->Width, 8u);
  EXPECT_EQ(map->PixelSize, 2u);
  EXPECT_EQ(static_cast<const uint16_t*>(map->Pixels)[0], 0x7E00);
  EXPECT_EQ(scene.Maps, map);

  const uint8_t* alpha = XELK_CALL(engine, XELK_AddAlpha8ToMap, map);
  EXPECT_EQ(alpha, map->Alpha8);
  // RGB15 keeps red as 31 and green as 16; times 8 these are 248 and 128, so the alpha is 376 / 3
  // = 125.
  EXPECT_EQ(map->Alpha8[0], (248 + 128 + 0) / 3);
  // Only the low 32 bits of an integer word count.
  const uintptr_t pixels =
      engine.call(XELK_FUNCTION(XELK_AddMipToMap)::index, {toWord(map), 0xFFFFFFFF00000001u});
  EXPECT_EQ(pixels, toWord(map->Pixels));
  // The word passed above has 1 in its low half, hence one level.
  EXPECT_EQ(map->MipLevels, 1u);

  EXPECT_EQ(XELK_CALL(engine, XELK_GetMapA, &scene, "sunset", nullptr), map);
  EXPECT_EQ(XELK_CALL(engine, XELK_GetMapA, &scene, "dawn", nullptr), nullptr);
  // Emptied before the map is freed, so the scene holds no pointer to freed memory.
  scene.Maps = nullptr;
  XELK_CALL(engine, XELK_FreeMap, map);
}

}  // namespace

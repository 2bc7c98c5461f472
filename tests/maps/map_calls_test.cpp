// The map entries of the engine's function table, called through the module's server task.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "call/engine_functions.h"
#include "toolkit/ilbm_writer.h"
#include "xelk/color_model.h"
#include "xelk/map.h"
#include "xelk/module_host.h"
#include "xelk/scene.h"

namespace ilbm = xelk::tools::ilbm;

namespace {

uint32_t indexOf(std::string_view name) {
  const auto& names = xelk::call::kEngineFunctionNames;
  return static_cast<uint32_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

uintptr_t word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

TEST(MapCalls, LoadExtendFindAndFreeThroughTheTable) {
  xelk::ModuleHost engine(xelk::modulePath("libxelkengine.so"));
  engine.call(indexOf("XELK_SetRenderColorModel"), {XELK_RGB15});

  ilbm::Picture picture{8, 4, 24, std::vector<uint32_t>(32, ilbm::rgbBits(255, 128, 0))};
  const ilbm::Bytes bytes = ilbm::file(picture);
  Scene scene{};
  int32_t error = 1;
  const TagItem tags[] = {{XELKT_MapMemory, word(bytes.data())},
                          {XELKT_MapName, word("sunset")},
                          {XELKT_MapScene, word(&scene)},
                          {XELKT_MapError, word(&error)},
                          {TAG_DONE, 0}};
  auto* map = reinterpret_cast<Map*>(engine.call(indexOf("XELK_LoadMapA"), {word(tags)}));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(map->Width, 8u);
  EXPECT_EQ(map->PixelSize, 2u);
  EXPECT_EQ(static_cast<const uint16_t*>(map->Pixels)[0], 0x7E00);
  EXPECT_EQ(scene.Maps, map);

  const uintptr_t alpha = engine.call(indexOf("XELK_AddAlpha8ToMap"), {word(map)});
  EXPECT_EQ(alpha, word(map->Alpha8));
  EXPECT_EQ(map->Alpha8[0], (248 + 128 + 0) / 3);
  // Only the low 32 bits of an integer word count.
  const uintptr_t pixels = engine.call(indexOf("XELK_AddMipToMap"), {word(map), 0xFFFFFFFF00000001u});
  EXPECT_EQ(pixels, word(map->Pixels));
  EXPECT_EQ(map->MipLevels, 1u);

  EXPECT_EQ(engine.call(indexOf("XELK_GetMapA"), {word(&scene), word("sunset"), 0}), word(map));
  EXPECT_EQ(engine.call(indexOf("XELK_GetMapA"), {word(&scene), word("dawn"), 0}), 0u);
  scene.Maps = nullptr;
  engine.call(indexOf("XELK_FreeMap"), {word(map)});
}

}  // namespace

// Loading maps with their tags: shape flags, raw fallbacks, the error word, names and scene
// lists, and the bump plane built on load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/maps/map_test_support.h"
#include "tests/support/palette_fixture.h"
#include "toolkit/ilbm_writer.h"
#include "xelk/color_model.h"
#include "xelk/map.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace {

using ilbm::Bytes;
using ilbm::Picture;
using maptest::loadFromFile;
using maptest::loadFromMemory;

// The product is taken in size_t, so a large width and height cannot overflow 32 bits before the
// vector is sized. Eight planes make each pixel a pen of one byte.
Picture flat(uint32_t width, uint32_t height, uint32_t pen = 0) {
  return Picture{width, height, 8, std::vector<uint32_t>(size_t{width} * height, pen)};
}

// Shifts and masks are set only when both sides are powers of two: 128 x 64 gives shifts 7 and 6
// and masks 127 and 63, while 512 x 3 gives zeros although 512 is one. A 1 x 1 map has zeros as
// well, so the flag and not the shift tells the two apart.
TEST(LoadMap, ShapeFlagsShiftsAndMasks) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  const struct {
    uint32_t width, height, flags, widthShift, heightShift;
  } cases[] = {
      {320, 200, 0, 0, 0},
      {256, 256, MF256 | MFPowerOfTwo | MFSquare, 8, 8},
      {128, 64, MFPowerOfTwo, 7, 6},
      {1, 1, MFPowerOfTwo | MFSquare, 0, 0},
      {100, 100, MFSquare, 0, 0},
      {64, 64, MFPowerOfTwo | MFSquare, 6, 6},
      {512, 3, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int32_t error = 1;
    auto map = loadFromMemory(ilbm::file(flat(c.width, c.height)), {}, &error);
    ASSERT_TRUE(map) << c.width << " x " << c.height;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(map->Width, c.width);
    EXPECT_EQ(map->Height, c.height);
    EXPECT_EQ(map->Flags, c.flags) << c.width << " x " << c.height;
    EXPECT_EQ(map->WidthShift, c.widthShift);
    EXPECT_EQ(map->HeightShift, c.heightShift);
    const bool powers = c.flags & MFPowerOfTwo;
    EXPECT_EQ(map->WidthMask, powers ? c.width - 1 : 0);
    EXPECT_EQ(map->HeightMask, powers ? c.height - 1 : 0);
    EXPECT_EQ(map->PixelSize, 1u);
    // The picture came from memory and no name tag was given, so there is no name.
    EXPECT_EQ(map->Name, nullptr);
  }
}

TEST(LoadMap, DataThatIsNoPictureBecomesARawMap) {
  for (uint32_t model : {XELK_CLUT8, XELK_RGB15}) {
    XELK_SetRenderColorModel(model);
    // An ILBM that cannot be read (here its compression) is no error either.
    Bytes notAPicture(16, 0x5A);
    Bytes unreadable = ilbm::file(flat(4, 4));
    // Twelve bytes of FORM header and type and eight of chunk header come before the BMHD data,
    // whose byte 10 is the compression.
    unreadable[12 + 8 + 10] = 7;
    // Both sources must end as the same 256 x 256 map: a picture that fails to load is handled
    // just like data that never was one.
    for (const Bytes& bytes : {notAPicture, unreadable}) {
      int32_t error = 1;
      auto map = loadFromMemory(bytes, {}, &error);
      ASSERT_TRUE(map);
      EXPECT_EQ(error, 0);
      EXPECT_EQ(map->Width, 256u);
      EXPECT_EQ(map->Height, 256u);
      EXPECT_EQ(map->Flags, MF256 | MFPowerOfTwo | MFSquare);
      EXPECT_EQ(map->PixelSize, model == XELK_RGB15 ? 2u : 1u);
      // Only the first texel is compared, because the source holds far fewer bytes than the 65536
      // texels the map describes.
      EXPECT_EQ(static_cast<uint8_t*>(map->Pixels)[0], bytes[0]);
    }
  }
}

TEST(LoadMap, RawFilesMustHoldAWholeBlock) {
  maptest::TempDir dir;
  // A raw block is 256 x 256 texels, so 131072 bytes in RGB15. The first half serves as the CLUT8
  // block, and one byte less than that as the file that is too short.
  Bytes block(256 * 256 * 2);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 13);
  const std::string rgb15Block = dir.write("rgb15.raw", block);
  const std::string clut8Block = dir.write("clut8.raw", Bytes(block.begin(), block.begin() + 65536));
  const std::string shortBlock = dir.write("short.raw", Bytes(block.begin(), block.begin() + 65535));
  const struct {
    uint32_t model;
    std::string path;
    bool loads;
  } cases[] = {
      {XELK_CLUT8, clut8Block, true},  {XELK_CLUT8, rgb15Block, true},
      {XELK_CLUT8, shortBlock, false}, {XELK_RGB15, rgb15Block, true},
      {XELK_RGB15, clut8Block, false}, {XELK_CLUT8, dir.file("missing"), false},
  };
  // Each load may open its file twice, once as a picture and once raw, so the count is compared
  // after every case, while the map is still held.
  const size_t openFiles = maptest::openFileCount();
  for (const auto& c : cases) {
    XELK_SetRenderColorModel(c.model);
    int32_t error = 1;
    auto map = loadFromFile(c.path, {}, &error);
    EXPECT_EQ(maptest::openFileCount(), openFiles) << "the picture and the raw read close the file";
    // A file longer than needed loads too: the RGB15 block is accepted in CLUT8 and its second
    // half left alone. The CLUT8 block is half of what RGB15 needs and fails.
    ASSERT_EQ(map != nullptr, c.loads) << c.path << " in model " << c.model;
    EXPECT_EQ(error, c.loads ? 0 : -1);
    if (!map) continue;
    EXPECT_STREQ(map->Name, c.path.c_str());
    // The text is equal but the pointer is not: the map keeps its own copy, so the caller's string
    // may go away.
    EXPECT_NE(map->Name, c.path.c_str());
    EXPECT_EQ(map->Flags, MF256 | MFPowerOfTwo | MFSquare);
    EXPECT_EQ(std::memcmp(map->Pixels, block.data(), 65536 * map->PixelSize), 0);
  }
}

TEST(LoadMap, FailuresSetTheErrorWord) {
  const Bytes picture = ilbm::file(flat(8, 8));
  int32_t error = 1;
  XELK_SetRenderColorModel(9);  // no texel format
  // The data is a good picture, and the raw fallback does not help either, because without a texel
  // format no map can be made.
  EXPECT_FALSE(loadFromMemory(picture, {}, &error));
  EXPECT_EQ(error, -1);
  XELK_SetRenderColorModel(XELK_CLUT8);
  // Set back to 1, or the -1 of the load before would pass for a new one.
  error = 1;
  const TagItem noSource[] = {{XELKT_MapError, reinterpret_cast<uintptr_t>(&error)}, {TAG_DONE, 0}};
  EXPECT_EQ(XELK_LoadMapA(noSource), nullptr);
  EXPECT_EQ(error, -1);
  // Without an error word failure is only the null result.
  const TagItem nothing[] = {{TAG_DONE, 0}};
  EXPECT_EQ(XELK_LoadMapA(nothing), nullptr);
}

TEST(LoadMap, SceneMapsAreAppendedAndFoundByName) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  Scene scene{};
  // A map loaded with a scene tag belongs to the scene's list, so release() takes it out of the
  // smart pointer; otherwise it would be freed at once while still in the list. freeSceneMaps
  // frees the four at the end.
  const auto load = [&scene](const char* name, uint32_t pen) {
    std::vector<TagItem> tags{{XELKT_MapScene, reinterpret_cast<uintptr_t>(&scene)}};
    if (name) tags.push_back({XELKT_MapName, reinterpret_cast<uintptr_t>(name)});
    // Memory comes first, so the name is only a name.
    return loadFromMemory(ilbm::file(flat(4, 4, pen)), tags).release();
  };
  Map* wood = load("wood", 1);
  Map* unnamed = load(nullptr, 2);
  Map* stone = load("stone", 3);
  Map* secondWood = load("wood", 4);
  ASSERT_TRUE(wood && unnamed && stone && secondWood);
  EXPECT_EQ(scene.Maps, wood);
  EXPECT_EQ(wood->Next, unnamed);
  EXPECT_EQ(unnamed->Next, stone);
  EXPECT_EQ(stone->Next, secondWood);
  EXPECT_EQ(secondWood->Next, nullptr);

  // Two maps have this name, and the search returns the one loaded first.
  EXPECT_EQ(XELK_GetMapA(&scene, "wood", nullptr), wood);
  EXPECT_EQ(XELK_GetMapA(&scene, "stone", nullptr), stone);
  // A name must match as a whole, not by its beginning, and the empty name does not find the map
  // without a name.
  EXPECT_EQ(XELK_GetMapA(&scene, "woo", nullptr), nullptr);
  EXPECT_EQ(XELK_GetMapA(&scene, "", nullptr), nullptr);
  EXPECT_EQ(XELK_GetMapA(&scene, nullptr, nullptr), nullptr);
  EXPECT_EQ(XELK_GetMapA(nullptr, "wood", nullptr), nullptr);
  maptest::freeSceneMaps(scene);
  // Freeing null is allowed and does nothing.
  XELK_FreeMap(nullptr);
}

TEST(LoadMap, FreeingTheSceneFreesItsMapsWithAllTheirPlanes) {
  XELK_SetRenderColorModel(XELK_RGB15);
  // XELK_FreeScene frees the scene along with its maps, so the scene must come from the engine's
  // allocator and not from the stack as in the other tests. Zeroed memory gives it an empty list.
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  const std::vector<TagItem> everything = {{XELKT_MapScene, reinterpret_cast<uintptr_t>(scene)},
                                           {XELKT_MapName, reinterpret_cast<uintptr_t>("all")},
                                           {XELKT_MapBump, 1},
                                           {XELKT_MapAlpha, 1},
                                           {XELKT_MapMip, 1}};
  Picture picture{16, 8, 24, std::vector<uint32_t>(128, ilbm::rgbBits(9, 99, 199))};
  loadFromMemory(ilbm::file(picture), everything).release();
  loadFromMemory(Bytes(64, 0), everything).release();  // a raw map, owning its block
  // No plane tags here, so freeing also meets a map whose planes were never built.
  loadFromMemory(ilbm::file(picture), {{XELKT_MapScene, reinterpret_cast<uintptr_t>(scene)}}).release();
  size_t count = 0;
  for (const Map* map = scene->Maps; map; map = map->Next) ++count;
  ASSERT_EQ(count, 3u);
  EXPECT_NE(scene->Maps->MipTable, nullptr);
  XELK_FreeScene(scene);  // the sanitizers see a leak or a second free
}

// A picture of 24 planes has colours but no pens, so CLUT8 needs the scene's palette to turn each
// pixel into one. The test runs once for each search method, since both must agree with
// XELK_FastFitBestPen.
TEST(LoadMap, TrueColourPicturesAreFittedToTheScenePaletteInClut8) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  using xelk::test::Search;
  const std::vector<xelk::test::Rgb> colours = {{0, 0, 0}, {255, 128, 0}, {10, 200, 30}, {255, 255, 255}};
  // Colours of the palette give their own pens; others whatever the fitting answers for them.
  const struct {
    uint32_t red, green, blue;
    int pen;  // -1: the fitted pen
  } pixels[] = {{255, 128, 0, 1}, {0, 0, 0, 0},     {255, 255, 255, 3}, {10, 200, 30, 2},
                {250, 120, 9, -1}, {20, 190, 40, -1}, {240, 250, 250, -1}, {9, 9, 200, -1}};
  Picture picture{8, 1, 24, {}, 0, ilbm::ByteRun1};
  for (const auto& p : pixels) picture.pixels.push_back(ilbm::rgbBits(p.red, p.green, p.blue));
  const Bytes bytes = ilbm::file(picture);
  for (Search search : {Search::Hash, Search::Octree}) {
    auto palette = xelk::test::makePalette(colours, search);
    ASSERT_TRUE(palette);
    Scene scene{};
    // The scene only borrows the palette. `palette` owns it and is declared first, so it outlives
    // the scene, and freeSceneMaps below frees the maps alone.
    scene.Palette = palette.get();
    Map* map = loadFromMemory(bytes, {{XELKT_MapScene, reinterpret_cast<uintptr_t>(&scene)}}).release();
    ASSERT_TRUE(map);
    ASSERT_EQ(scene.Maps, map);
    ASSERT_EQ(map->Width, 8u);
    for (size_t x = 0; x < 8; ++x) {
      const auto& p = pixels[x];
      // Where no exact colour exists, the expected pen comes from the fitting function itself, so
      // the test requires the loader to give the same answer without fixing which pen that is.
      const uint32_t pen = p.pen >= 0 ? static_cast<uint32_t>(p.pen)
                                      : XELK_FastFitBestPen(palette.get(), p.red, p.green, p.blue);
      EXPECT_EQ(static_cast<const uint8_t*>(map->Pixels)[x], pen) << "pixel " << x;
    }
    maptest::freeSceneMaps(scene);
  }
  // Without a scene there is no palette: the data is taken as a raw block.
  int32_t error = 1;
  auto raw = loadFromMemory(bytes, {}, &error);
  ASSERT_TRUE(raw);
  EXPECT_EQ(error, 0);
  // The picture is 8 pixels wide, so 256 shows that a raw map was made.
  EXPECT_EQ(raw->Width, 256u);
}

// Read as signed, because the expected values are signed and a slope downwards is negative.
int16_t bumpAt(const Map& map, size_t i) { return static_cast<int16_t>(map.Bump[i]); }

TEST(LoadMap, BumpPlaneHoldsHalfSlopesRoundedDown) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  // Texel bytes 2x + 40y, a few set apart to give odd and negative slopes.
  Picture picture = flat(8, 4);
  // The largest value is 14 + 120 = 134, so the remainder changes nothing and the slopes are even
  // until the three texels below are set.
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 8; ++x) picture.pixels[y * 8 + x] = (x * 2 + y * 40) % 256;
  picture.pixels[1 * 8 + 2] = 200;  // texel 10
  picture.pixels[1 * 8 + 5] = 99;   // texel 13
  picture.pixels[2 * 8 + 4] = 201;  // texel 20
  // Only the low 16 bits of the tag count, and they are 1, so the plane is built in spite of the
  // higher bit.
  auto map = loadFromMemory(ilbm::file(picture), {{XELKT_MapBump, 0x10000 | 1}});
  ASSERT_TRUE(map);
  ASSERT_NE(map->Bump, nullptr);
  EXPECT_EQ(map->Flags & MFBump, MFBump);
  // Half the slope across goes in the low byte and half the slope down in the high one. They are
  // added, not joined bit by bit, so a negative low part borrows from the high one. The shift
  // rounds down, where a division by 2 would round -53 to -26 instead of -27.
  const auto value = [](int left, int right, int up, int down) {
    return static_cast<int16_t>(((left - right) >> 1) + (((up - down) >> 1) * 256));
  };
  const auto& t = picture.pixels;
  // For texel 12 the neighbours are 46 and 99 across and 8 and 201 down, so -53 and -193 halve to
  // -27 and -97. At the edges a missing left or upper neighbour is replaced by the texel itself,
  // while the right and lower ones run on into the extra row: texel 31 takes texels 0 and 7.
  const struct {
    const char* what;
    size_t i;
    int16_t expected;
  } cases[] = {
      {"inside: odd negative slopes round down", 1 * 8 + 4, -27 - 97 * 256},
      {"right of the raised texel", 1 * 8 + 3, value(200, t[12], t[3], t[19])},
      {"below the raised texel", 2 * 8 + 2, value(t[17], t[19], 200, t[26])},
      {"left edge takes the row above's last texel", 2 * 8, value(t[15], t[17], t[8], t[24])},
      {"first texel: nothing before or above", 0, value(t[0], t[1], t[0], t[8])},
      {"top row: nothing above", 5, value(t[4], t[6], t[5], t[13])},
      {"bottom row looks into the extra row", 3 * 8 + 5, value(t[28], t[30], t[21], t[5])},
      {"last texel looks into the extra row", 3 * 8 + 7, value(t[30], t[0], t[23], t[7])},
  };
  for (const auto& c : cases) EXPECT_EQ(bumpAt(*map, c.i), c.expected) << c.what;
}

TEST(LoadMap, BumpPlaneOfARawMapStaysInsideItsRows) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  Bytes raw(65536);
  // 251 does not divide 256, so neighbouring rows differ and a slope taken from the wrong row
  // shows.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i % 251);
  raw[0] = 'R';  // not a FORM
  // Exactly a raw block, so a read past the last row would leave the buffer.
  auto* block = static_cast<uint8_t*>(XELK_malloc(65536));
  std::memcpy(block, raw.data(), raw.size());
  const TagItem tags[] = {{XELKT_MapMemory, reinterpret_cast<uintptr_t>(block)},
                          {XELKT_MapBump, 1},
                          {TAG_DONE, 0}};
  maptest::MapPtr map(XELK_LoadMapA(tags));
  ASSERT_TRUE(map);
  ASSERT_EQ(map->Pixels, block);
  const auto value = [](int left, int right, int up, int down) {
    return static_cast<int16_t>(((left - right) >> 1) + (((up - down) >> 1) * 256));
  };
  const size_t last = 65535, lastRow = 255 * 256;
  // A raw map has no extra row, so in the last row the texel stands in for the one below it. Here
  // the texels are 28 and 30 across, 24 above and 29 itself, which gives -1 - 3 * 256 = -769.
  EXPECT_EQ(bumpAt(*map, lastRow + 9), value(raw[lastRow + 8], raw[lastRow + 10], raw[lastRow + 9 - 256], raw[lastRow + 9]));
  // The last texel has neither a right nor a lower neighbour and stands in for both.
  EXPECT_EQ(bumpAt(*map, last), value(raw[last - 1], raw[last], raw[last - 256], raw[last]));
}

TEST(LoadMap, BooleanTagsReadOnlyTheLow16Bits) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  const Bytes picture = ilbm::file(flat(8, 8));
  // Both values are non-zero as a whole but have 16 zero low bits, so a reader that tested the
  // full word would build the planes.
  for (uintptr_t data : {uintptr_t{0x10000}, uintptr_t{0xFFFF0000}}) {
    auto map = loadFromMemory(picture, {{XELKT_MapBump, data}, {XELKT_MapAlpha, data}, {XELKT_MapMip, data}});
    ASSERT_TRUE(map);
    EXPECT_EQ(map->Flags & (MFBump | MFAlpha | MFMip), 0u);
  }
}

}  // namespace

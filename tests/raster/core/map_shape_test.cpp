// The map shapes the rasterizers' index arithmetic relies on.
#include <gtest/gtest.h>

#include <cstdint>

#include "raster/core/map_shape.h"
#include "xelk/map.h"

namespace {

// Only a non-null address is needed; the sizes the maps claim reach far past this one byte.
uint8_t gPixels[1];

Map mapOf(uint32_t width, uint32_t height, uint32_t shift, uint32_t widthMask,
          uint32_t heightMask) {
  Map map{};
  map.Width = width;
  map.Height = height;
  map.WidthShift = shift;
  map.WidthMask = widthMask;
  map.HeightMask = heightMask;
  map.Pixels = gPixels;
  return map;
}

// Width must equal 256 while height is a lower bound, so 257 rows pass and 255 do not. The zero
// shift and masks play no part.
TEST(MapShape, A256MapIs256WideWithAtLeast256Rows) {
  const struct {
    uint32_t width, height;
    bool is256;
  } cases[] = {{256, 256, true}, {256, 257, true}, {256, 255, false}, {255, 256, false},
               {512, 256, false}, {128, 128, false}};
  for (const auto& c : cases) {
    const Map map = mapOf(c.width, c.height, 0, 0, 0);
    EXPECT_EQ(is256Map(&map), c.is256) << c.width << " x " << c.height;
  }
  // The shape matches in full, so only the null Pixels can cause the refusal.
  Map noPixels = mapOf(256, 256, 8, 255, 255);
  noPixels.Pixels = nullptr;
  EXPECT_FALSE(is256Map(&noPixels));
  EXPECT_FALSE(is256Map(nullptr));
}

// For 64 x 32 the matching values are shift 6 (1 << 6 is 64) and masks 63 and 31. The 131072 case
// agrees with itself and fails only because its shift exceeds 16. With no rows, height - 1 wraps
// to 0xFFFFFFFF and equals the mask, so a zero height has to be refused separately.
TEST(MapShape, PowerOfTwoSidesNeedTheShiftAndMasksToMatch) {
  const struct {
    const char* label;
    Map map;
    bool powerOfTwo;
  } cases[] = {
      {"64 x 32", mapOf(64, 32, 6, 63, 31), true},
      {"1 x 1", mapOf(1, 1, 0, 0, 0), true},
      {"65536 wide", mapOf(65536, 2, 16, 65535, 1), true},
      {"shift past 16", mapOf(131072, 2, 17, 131071, 1), false},
      {"shift not the width's", mapOf(64, 32, 5, 63, 31), false},
      {"width mask too wide", mapOf(64, 32, 6, 127, 31), false},
      {"height 48", mapOf(64, 48, 6, 63, 47), false},
      {"height mask too wide", mapOf(64, 32, 6, 63, 63), false},
      {"no rows", mapOf(64, 0, 6, 63, 0xFFFFFFFFu), false},
  };
  for (const auto& c : cases) EXPECT_EQ(hasPowerOfTwoSides(&c.map), c.powerOfTwo) << c.label;
  Map noPixels = mapOf(64, 32, 6, 63, 31);
  noPixels.Pixels = nullptr;
  EXPECT_FALSE(hasPowerOfTwoSides(&noPixels));
  EXPECT_FALSE(hasPowerOfTwoSides(nullptr));
}

}  // namespace

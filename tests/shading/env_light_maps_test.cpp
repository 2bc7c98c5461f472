/*
 * Checks how lights are painted as square spots of brush values into an object's private 256 by
 * 256 environment texels. The fixture builds a scene by hand from one mapped object followed by a
 * light and switches DLS on for the object. The tests then change record fields directly, call
 * XELK_CreateEnvLightMaps and read the result back from EnvTexels, by single texel or by a count
 * of painted ones. Further tests cover which objects are skipped, and how enabling and disabling
 * DLS move EnvTexels between a private buffer and the map's own pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "xelk/entity.h"
#include "xelk/lights.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

constexpr uint8_t kBrush = 10;

// An environment-mapped object at camera-space (0, 0, 100) with DLS on, and one light.
class DynamicLightSpots : public ::testing::Test {
 protected:
  // The map has to be attached before DLS is enabled: without an EnvMap the enable call sets the
  // bit but leaves EnvTexels null, and texel() would read through that pointer. object_ must also
  // exist before addLight, which starts its walk there.
  void SetUp() override {
    scene_ = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
    map_ = static_cast<Map*>(XELK_calloc(1, sizeof(Map)));
    map_->Width = map_->Height = 256;
    map_->Pixels = XELK_malloc(256 * 257);
    std::memset(map_->Pixels, kBrush, 256 * 257);
    object_ = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
    object_->Kind = XELK_KindObject;
    object_->Flags = EFVisible;
    object_->EnvMap = map_;
    object_->SurfaceFlags = SFEnv;
    object_->Matrix[3][2] = 100;
    ASSERT_EQ(XELK_EnableObjectDLS(object_), 1u);
    light_ = addLight({0, 0, 0}, 0.25f);
    scene_->Entities = object_;
  }
  void TearDown() override {
    // Disabling comes first, while the object and its map still exist, because the object record
    // is what points to the private texel buffer.
    XELK_DisableObjectDLS(object_);
    while (Entity* e = scene_->Entities) {
      scene_->Entities = e->Next;
      XELK_free(e);
    }
    XELK_free(map_->Pixels);
    XELK_free(map_);
    XELK_free(scene_);
  }
  // Appends to the list that starts at object_, so the object stays the head and the loop in
  // TearDown frees the light. A test must not free the returned pointer itself.
  LightEntity* addLight(std::array<float, 3> pos, float intensity) {
    auto* light = static_cast<LightEntity*>(XELK_calloc(1, sizeof(LightEntity)));
    light->Kind = XELK_KindLight;
    light->LightFlags = 1;
    light->Intensity = intensity;
    for (int i = 0; i < 3; ++i) light->Matrix[3][i] = pos[i];
    Entity* last = object_;
    while (last->Next != nullptr) last = last->Next;
    last->Next = light;
    return light;
  }
  uint8_t texel(int x, int y) const { return object_->EnvTexels[y * 256 + x]; }
  int paintedCount() const {
    int n = 0;
    for (int i = 0; i < 256 * 256; ++i) n += object_->EnvTexels[i] != 0;
    return n;
  }

  Scene* scene_ = nullptr;
  Map* map_ = nullptr;
  ObjectEntity* object_ = nullptr;
  LightEntity* light_ = nullptr;
};

TEST_F(DynamicLightSpots, ALightInFrontPaintsOneSpotWhereItsDirectionMeetsTheMap) {
  struct Case {
    const char* name;
    std::array<float, 3> light;
    float intensity, range;
    int centreX, centreY, size;  // size 0: nothing painted
  };
  // The size is intensity * 256, truncated: 0.25 gives 64, while 0.003 gives 0.768 and so no spot.
  // At 45 degrees the angle is pi/4, which gives column (pi/4 + pi/2) * (255/pi) = 191.25,
  // truncated to 191. A light level with the object has a depth difference of 0 and lands on the
  // edge of the map, at 255 or 0.
  const Case cases[] = {
      // Straight in front: atan 0 gives column (pi/2) * (255/pi) = 127.5, truncated.
      {"in front", {0, 0, 0}, 0.25f, 0, 127, 127, 64},
      {"level and to the right", {5, 0, 100}, 0.25f, 0, 255, 255, 64},
      {"level and to the left, below", {-5, -5, 100}, 0.25f, 0, 0, 0, 64},
      {"up and right at 45 degrees", {100, 100, 0}, 0.25f, 0, 191, 191, 64},
      // atan in single precision would give column 253 here.
      {"far to the right, one texel", {4058.25f, 0, 50}, 1.0f / 256, 0, 254, 127, 1},
      {"beyond the object", {0, 0, 101}, 0.25f, 0, 0, 0, 0},
      // Range 200 at distance 100: 0.25 * (1 - 1/4) * 256 = 48.
      {"within range", {0, 0, 0}, 0.25f, 200, 127, 127, 48},
      {"beyond range", {0, 0, 0}, 0.25f, 50, 0, 0, 0},
      {"smaller than a texel", {0, 0, 0}, 0.003f, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 3; ++i) light_->Matrix[3][i] = c.light[i];
    light_->Intensity = c.intensity;
    light_->Range = c.range;
    // The test clears nothing between cases, so the counts below also depend on this call wiping
    // the spot of the case before.
    XELK_CreateEnvLightMaps(scene_);
    if (c.size == 0) {
      EXPECT_EQ(paintedCount(), 0);
      continue;
    }
    EXPECT_EQ(texel(c.centreX, c.centreY), kBrush);
    // The spot spans size texels from centre - size / 2, clipped to the map.
    const int x0 = std::max(c.centreX - c.size / 2, 0), x1 = std::min(c.centreX - c.size / 2 + c.size, 256);
    const int y0 = std::max(c.centreY - c.size / 2, 0), y1 = std::min(c.centreY - c.size / 2 + c.size, 256);
    // Centre 127 with size 64 spans 95 to 159 both ways, 4096 texels. Centre 255 is cut to 223 to
    // 256, 33 by 33, and centre 0 to 0 to 32, 32 by 32.
    EXPECT_EQ(paintedCount(), (x1 - x0) * (y1 - y0));
    // A spot that starts at column 0 has no texel to its left to look at.
    if (x0 > 0) {
      EXPECT_EQ(texel(x0 - 1, c.centreY), 0);
    }
    EXPECT_EQ(texel(x0, c.centreY), kBrush);
    EXPECT_EQ(texel(x1 - 1, c.centreY), kBrush);
  }
}

// The 0.1 light has size 25 (25.6 truncated) and covers columns 115 to 139, so column 95 belongs
// to the 0.25 light alone. The centre gets 10 + 10 = 20; without clearing, the second call would
// double that, and the switched-off light would add another 10.
TEST_F(DynamicLightSpots, TheMapIsRepaintedFromScratchAndSpotsOfSeveralLightsAdd) {
  addLight({0, 0, 0}, 0.1f);
  addLight({0, 0, 0}, 0.2f)->LightFlags = 0;  // off
  addLight({0, 0, 0}, 0.0f);                  // intensity 0
  XELK_CreateEnvLightMaps(scene_);
  XELK_CreateEnvLightMaps(scene_);
  EXPECT_EQ(texel(127, 127), 2 * kBrush);
  EXPECT_EQ(texel(127 - 32, 127), kBrush);  // only the larger spot reaches out there
}

TEST_F(DynamicLightSpots, OnlyVisibleObjectsWithDlsOnAndAUsableBrushArePainted) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool dls;
    uint32_t mapWidth, mapHeight;
    bool painted;
  };
  const Case cases[] = {
      {"all there", EFVisible, true, 256, 256, true},
      {"invisible", 0, true, 256, 256, false},
      {"DLS off", EFVisible, false, 256, 256, false},
      {"narrow map", EFVisible, true, 128, 256, false},
      {"short map", EFVisible, true, 256, 128, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wiped by hand, because an object that is skipped may keep its old texels, and the spot of
    // the first case would then count as painted.
    std::memset(object_->EnvTexels, 0, 256 * 256);
    object_->Flags = c.flags;
    // Changes the DLS bit alone and keeps SFEnv, so a case fails for the one reason it names.
    object_->SurfaceFlags = c.dls ? (object_->SurfaceFlags | SFDLS) : (object_->SurfaceFlags & ~SFDLS);
    map_->Width = c.mapWidth;
    map_->Height = c.mapHeight;
    XELK_CreateEnvLightMaps(scene_);
    EXPECT_EQ(paintedCount() > 0, c.painted);
  }
  // Puts the bit back as the enable call left it, whichever case ran last, before TearDown
  // disables DLS.
  object_->SurfaceFlags |= SFDLS;
}

TEST_F(DynamicLightSpots, EnablingAndDisablingSwapTheTexelsBetweenAPrivateBufferAndTheMap) {
  uint8_t* first = object_->EnvTexels;
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, map_->Pixels);
  EXPECT_TRUE(object_->SurfaceFlags & SFDLS);

  EXPECT_EQ(XELK_DisableObjectDLS(object_), 1u);
  EXPECT_EQ(object_->EnvTexels, map_->Pixels);
  EXPECT_FALSE(object_->SurfaceFlags & SFDLS);
  // With its texels the map's own, no DLS step frees them, even with the bit set by hand.
  object_->SurfaceFlags |= SFDLS;
  EXPECT_EQ(XELK_DisableObjectDLS(object_), 1u);
  EXPECT_EQ(object_->EnvTexels, map_->Pixels);
  XELK_CreateEnvLightMaps(scene_);  // no private buffer: the map is not painted over
  EXPECT_EQ(static_cast<uint8_t*>(map_->Pixels)[127 * 256 + 127], kBrush);

  EXPECT_EQ(XELK_EnableObjectDLS(object_), 1u);
  EXPECT_NE(object_->EnvTexels, map_->Pixels);
  EXPECT_TRUE(object_->SurfaceFlags & SFDLS);
  EXPECT_EQ(XELK_EnableObjectDLS(object_), 1u);  // the previous private buffer is freed
  // Painting works again after the disable and the two enables, which shows that the newest buffer
  // is the one in use.
  XELK_CreateEnvLightMaps(scene_);
  EXPECT_EQ(texel(127, 127), kBrush);
}

// With no EnvMap there are no texels to switch between, yet both calls still report success. The
// record starts zeroed, so the flags can be compared as a whole word and not just by the one bit.
TEST(DynamicLightSpotsWithoutMap, OnlyTheBitChanges) {
  auto* object = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
  object->Kind = XELK_KindObject;
  EXPECT_EQ(XELK_EnableObjectDLS(object), 1u);
  EXPECT_EQ(object->SurfaceFlags, SFDLS);
  EXPECT_EQ(object->EnvTexels, nullptr);
  EXPECT_EQ(XELK_DisableObjectDLS(object), 1u);
  EXPECT_EQ(object->SurfaceFlags, 0u);
  EXPECT_EQ(object->EnvTexels, nullptr);
  XELK_free(object);
}

}  // namespace

/*
 * Checks the light that XELK_CalcGouraudLights adds to a vertex from its distance and angle to
 * each light. The fixture links one object with one vertex to one light, and place() sets the
 * vertex together with the starting value that the result is added to. lit() runs the calculation
 * once and returns the vertex's Light word. Under colour model 0 that word is a single intensity
 * kept from 6 to 254, and under model 1 it is a packed RGB colour whose channels stop at 255.
 */
#include <gtest/gtest.h>

#include <array>

#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/lights.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

// One object with a single vertex and one light, both already in camera space, as the scene
// transform leaves them.
class GouraudLights : public ::testing::Test {
 protected:
  void SetUp() override {
    // The colour model is a global that the tests overwrite, so the old value is kept for TearDown
    // to put back.
    savedModel_ = XELK_RenderColorModel;
    scene_ = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
    object_ = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
    light_ = static_cast<LightEntity*>(XELK_calloc(1, sizeof(LightEntity)));
    object_->Kind = XELK_KindObject;
    object_->Flags = EFVisible;
    object_->SurfaceFlags = SFGur;
    object_->VertexCount = 1;
    object_->Vertices = static_cast<Vertex*>(XELK_calloc(1, sizeof(Vertex)));
    light_->Kind = XELK_KindLight;
    light_->LightFlags = 1;
    light_->Intensity = 0.5f;
    object_->Next = light_;
    scene_->Entities = object_;
    place({0, 0, 10}, {0, 0, 128}, 6);
  }
  void TearDown() override {
    XELK_RenderColorModel = savedModel_;
    // Frees the known records one by one without walking the list, so a test that links in another
    // entity has to unlink and free it itself.
    XELK_free(object_->Vertices);
    XELK_free(object_);
    XELK_free(light_);
    XELK_free(scene_);
  }
  // Sets the seed along with the geometry because the calculation adds to Light in place. A case
  // that skipped this would start from the result of the one before.
  void place(std::array<float, 3> pos, std::array<float, 3> normal, int32_t seed) {
    Vertex& v = object_->Vertices[0];
    for (int i = 0; i < 3; ++i) {
      v.CamPos[i] = pos[i];
      v.CamNormal[i] = normal[i];
    }
    v.Light = seed;
  }
  int32_t lit() {
    XELK_CalcGouraudLights(scene_);
    return object_->Vertices[0].Light;
  }

  uint32_t savedModel_ = 0;
  Scene* scene_ = nullptr;
  ObjectEntity* object_ = nullptr;
  LightEntity* light_ = nullptr;
};

TEST_F(GouraudLights, ClutIntensityGetsTheAttenuatedLambertTermWithinItsRange) {
  XELK_RenderColorModel = 0;
  struct Case {
    const char* name;
    float intensity, range;
    std::array<float, 3> lightPos, normal;
    int32_t seed, lit;
  };
  // Light at the origin, vertex at z 10: distance 10, the normal along the ray gives lam 1.
  const Case cases[] = {
      {"no range", 0.5f, 0, {0, 0, 0}, {0, 0, 128}, 6, 6 + 127},
      {"negative range is no range", 0.5f, -3, {0, 0, 0}, {0, 0, 128}, 6, 6 + 127},
      {"within range", 0.5f, 20, {0, 0, 0}, {0, 0, 128}, 6, 6 + 95},
      {"beyond range", 0.5f, 5, {0, 0, 0}, {0, 0, 128}, 50, 50},
      {"turned away", 0.5f, 0, {0, 0, 0}, {0, 0, -128}, 50, 50},
      {"side on", 0.5f, 0, {0, 0, 0}, {128, 0, 0}, 50, 50},
      {"at the light", 0.5f, 0, {0, 0, 10}, {0, 0, 128}, 50, 50},
      {"slanted normal", 0.5f, 0, {0, 0, 0}, {0, 64, 64}, 6, 6 + 63},
      {"light position truncated", 0.5f, 20, {0.9f, -0.9f, 0.9f}, {0, 0, 128}, 6, 6 + 95},
      {"bright light clamps at 254", 4, 0, {0, 0, 0}, {0, 0, 128}, 6, 254},
      {"seed above the range clamps", 0.01f, 0, {0, 0, 0}, {0, 0, 128}, 300, 254},
      {"seed below the range rises to 6", 0.001f, 0, {0, 0, 0}, {0, 0, 128}, -40, 6},
      {"negative intensity gives nothing", -1, 0, {0, 0, 0}, {0, 0, 128}, 100, 100},
      // 50,000 units away the squared distance passes 2^31: it saturates instead of wrapping
      // to a negative distance that would throw the word out of range.
      {"far light", 0.5f, 0, {0, 0, -49990}, {0, 0, 128}, 100, 100 + 137},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    light_->Intensity = c.intensity;
    light_->Range = c.range;
    // Row 3 of the matrix holds the light's position.
    for (int i = 0; i < 3; ++i) light_->Matrix[3][i] = c.lightPos[i];
    place({0, 0, 10}, c.normal, c.seed);
    EXPECT_EQ(lit(), c.lit);
  }
}

TEST_F(GouraudLights, RgbColourGetsEachChannelOfTheLightColourClamped) {
  XELK_RenderColorModel = 1;
  struct Case {
    const char* name;
    float intensity;
    uint32_t color;
    int32_t seed, lit;
  };
  // Half of 0xFF is 127.5, truncated to 0x7F, and with the seed's 0x10 that makes 0x8F. Half of
  // 0x80 is 0x40, which makes 0x50, and a zero channel leaves the seed as it was.
  const Case cases[] = {
      {"half", 0.5f, 0xFF8000, 0x101010, 0x8F5010},
      {"clamped at 255", 2, 0xFF8000, 0x101010, 0xFFFF10},
      {"top byte of the seed is dropped", 0.5f, 0x000000, 0x7F101010, 0x101010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    light_->Intensity = c.intensity;
    light_->LightColor = c.color;
    place({0, 0, 10}, {0, 0, 128}, c.seed);
    EXPECT_EQ(lit(), c.lit);
  }
}

TEST_F(GouraudLights, OnlyVisibleGouraudObjectsAndShiningLightsTakePart) {
  XELK_RenderColorModel = 0;
  struct Case {
    const char* name;
    uint32_t objectFlags, surfaceFlags, lightFlags;
    float intensity;
    bool lit;
  };
  // 0xFFFFFFFE sets every light flag but bit 0, so that bit alone switches a light on. Where
  // nothing is lit, the seed of 6 must come back unchanged.
  const Case cases[] = {
      {"all set", EFVisible, SFGur, 1, 0.5f, true},
      {"invisible object", 0, SFGur, 1, 0.5f, false},
      {"flat object", EFVisible, SFEnv, 1, 0.5f, false},
      {"light off", EFVisible, SFGur, 0xFFFFFFFE, 0.5f, false},
      {"light of intensity 0", EFVisible, SFGur, 1, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    object_->Flags = c.objectFlags;
    object_->SurfaceFlags = c.surfaceFlags;
    light_->LightFlags = c.lightFlags;
    light_->Intensity = c.intensity;
    place({0, 0, 10}, {0, 0, 128}, 6);
    EXPECT_EQ(lit(), c.lit ? 6 + 127 : 6);
  }
}

TEST_F(GouraudLights, TermsOfSeveralLightsAddUp) {
  XELK_RenderColorModel = 0;
  auto* second = static_cast<LightEntity*>(XELK_calloc(1, sizeof(LightEntity)));
  second->Kind = XELK_KindLight;
  second->LightFlags = 1;
  second->Intensity = 0.25f;
  light_->Next = second;
  // Uses the seed of 6 from SetUp. Each term is truncated by itself: 127.5 to 127 and 63.75 to 63,
  // 196 in total.
  EXPECT_EQ(lit(), 6 + 127 + 63);
  // Unlinked before it is freed, so that light_ keeps no pointer to a dead record.
  light_->Next = nullptr;
  XELK_free(second);
}

}  // namespace

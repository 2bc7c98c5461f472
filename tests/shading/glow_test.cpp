// Glow data: the falloff mask, its scaled copies, and the distance buffers objects share, with
// their release when an object or the scene goes.
#include "xelk/glow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/counting_heap.h"
#include "tests/support/palette_fixture.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace xelk::test {
namespace {

// XELK_InitGlow builds one global mask of 256 by 256 bytes with its centre at (128, 128), and
// XELK_DeInitGlow frees it and nulls the pointer. A second release does nothing, so a test may
// release the mask early and still run TearDown.
class GlowMask : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(XELK_InitGlow(), 1u); }
  void TearDown() override { XELK_DeInitGlow(); }
};

// A texel holds 255 - 2 * distance from the centre, raised to 0 and truncated to a byte. The
// diagonal neighbour is sqrt(2) away, which gives 252.17 and so 252.
TEST_F(GlowMask, FallsFrom255AtTheCentreToZeroBeyondItsRadius) {
  const uint8_t* mask = XELK_GlowDistMask;
  EXPECT_EQ(mask[128 * 256 + 128], 255);
  EXPECT_EQ(mask[128 * 256 + 129], 253);
  EXPECT_EQ(mask[0], 0);
  EXPECT_EQ(mask[128 * 256 + 1], 1);      // 255 - 2 × 127
  EXPECT_EQ(mask[128 * 256 + 0], 0);      // 255 - 256, raised to 0
  EXPECT_EQ(mask[131 * 256 + 132], 245);  // 255 - 2 × 5
  EXPECT_EQ(mask[129 * 256 + 129], uint8_t(255.0 - 2.0 * std::sqrt(2.0)));
  XELK_DeInitGlow();
  EXPECT_EQ(XELK_GlowDistMask, nullptr);
  XELK_DeInitGlow();  // nothing to free
}

// Size 255 gives a 16.16 step of 0xFF0000 / 255 + 1 = 0x10001, so column 254 still samples column
// 254 and the copy matches the mask texel for texel. Only the row stride differs, 255 against 256.
TEST_F(GlowMask, ScalingSamplesTheMaskAndRepeatsOnlyTheFlag) {
  ObjectEntity object{};
  ASSERT_EQ(XELK_ScaleGlowDistMask(&object, 255), 1u);
  EXPECT_EQ(object.GlowMaskSize, 255u);
  EXPECT_TRUE(object.SurfaceFlags & SFGlowMaskScaled);
  for (uint32_t row : {0u, 100u, 128u, 254u}) {
    for (uint32_t col : {0u, 127u, 128u, 254u}) {
      EXPECT_EQ(object.GlowMask[row * 255 + col], XELK_GlowDistMask[row * 256 + col])
          << row << ", " << col;
    }
  }
  // Cleared to show that a repeated call sets the flag again even though it skips the scaling.
  object.SurfaceFlags = 0;
  object.GlowMask[0] = 77;  // a second call of the same size leaves the pixels alone
  ASSERT_EQ(XELK_ScaleGlowDistMask(&object, 255), 1u);
  EXPECT_EQ(object.GlowMask[0], 77);
  EXPECT_TRUE(object.SurfaceFlags & SFGlowMaskScaled);

  ASSERT_EQ(XELK_ScaleGlowDistMask(&object, 3), 1u);
  // The step is 5570561, a little over 85.0 in 16.16, so the three rows and columns sample 0, 85
  // and 170.
  const uint32_t step = 0xFF0000u / 3 + 1;
  for (uint32_t row = 0; row < 3; ++row) {
    for (uint32_t col = 0; col < 3; ++col) {
      EXPECT_EQ(object.GlowMask[row * 3 + col],
                XELK_GlowDistMask[((row * step) >> 16) * 256 + ((col * step) >> 16)]);
    }
  }
  // Sizes on both sides of the range 1 to 255 are refused.
  EXPECT_EQ(XELK_ScaleGlowDistMask(&object, 0), 0u);
  EXPECT_EQ(XELK_ScaleGlowDistMask(&object, 256), 0u);
  // The object is on the stack and belongs to no scene, so its mask has to be freed by hand.
  XELK_free(object.GlowMask);
}

// A scene of glowing objects made the way the loader makes records, freed as a scene.
class GlowBuffers : public testing::Test {
 protected:
  void SetUp() override {
    // The colour model is global and decides whether a buffer gets a tint table, so it is set
    // before any test allocates one.
    XELK_SetRenderColorModel(XELK_CLUT8);
    scene_ = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
    scene_->Palette = palette_.get();
  }
  void TearDown() override {
    // The scene goes first because it still points to the palette, and the palette goes before the
    // check because it was made while the heap was counting.
    XELK_FreeScene(scene_);
    palette_.reset();
    EXPECT_TRUE(heap_.everyBlockFreedOnce());
  }
  // Appends at the tail, so objects are visited in the order they were added. The scene owns the
  // record from then on, which is why it comes from XELK_calloc and why the count has to follow
  // the list.
  ObjectEntity* add(uint32_t colour, float intensity, uint32_t flags = SFGlow) {
    auto* object = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
    object->Kind = XELK_KindObject;
    object->SurfaceFlags = flags;
    object->Color = colour;
    object->Glow[1] = intensity;
    Entity** link = &scene_->Entities;
    while (*link != nullptr) link = &(*link)->Next;
    *link = object;
    ++scene_->EntityCount;
    return object;
  }

  // Declared ahead of palette_, so it is constructed first and counts the palette's blocks, and is
  // destroyed last.
  CountingHeap heap_;
  PalettePtr palette_ = makePalette(cubePalette(), Search::Hash);
  Scene* scene_ = nullptr;
};

TEST_F(GlowBuffers, ObjectsOfOneColourAndIntensityShareABuffer) {
  ObjectEntity* a = add(0xFF0000, 1.0f);
  ObjectEntity* b = add(0xFF0000, 1.0f);
  ObjectEntity* c = add(0xFF0000, 0.5f);
  add(0x00FF00, 1.0f, 0);  // not glowing
  const uint32_t size[2] = {32, 16};
  ASSERT_EQ(XELK_AllocGlowDistBuffers(scene_, size), 1u);
  ASSERT_NE(a->GlowBuffer, nullptr);
  EXPECT_EQ(a->GlowBuffer, b->GlowBuffer);
  EXPECT_NE(c->GlowBuffer, a->GlowBuffer);
  EXPECT_EQ(scene_->GlowBuffers, c->GlowBuffer);  // newest first
  EXPECT_EQ(scene_->GlowBuffers->Next, a->GlowBuffer);
  // Stays valid after a lets go, because b still uses the buffer. It must not be read once b has
  // been removed.
  GlowDistBuffer& shared = *a->GlowBuffer;
  EXPECT_EQ(shared.UseCount, 2u);
  EXPECT_EQ(shared.Width, 32u);
  EXPECT_EQ(shared.Height, 16u);
  EXPECT_NE(shared.Dist, nullptr);
  ASSERT_NE(shared.TintLUT, nullptr);
  EXPECT_EQ(shared.TintLUT->Type, LUTTint);
  EXPECT_EQ(shared.TintLUT->TintColor, 0xFF0000u);
  // Intensity 1.0 appears here as 0x10000, which is 1.0 in 16.16 fixed point.
  EXPECT_EQ(shared.TintLUT->LevelEnd, 0x10000);

  XELK_FreeGlowDistBuffer(scene_, a);
  EXPECT_EQ(a->GlowBuffer, nullptr);
  EXPECT_EQ(shared.UseCount, 1u);
  EXPECT_EQ(scene_->GlowBuffers->Next, &shared);  // still in the list

  const uint32_t larger[2] = {64, 64};
  // Resizing goes through the scene's list, so one call changes the shared buffer and c's buffer
  // alike.
  ASSERT_EQ(XELK_ResizeGlowDistBuffers(scene_, larger), 1u);
  EXPECT_EQ(shared.Width, 64u);
  EXPECT_EQ(c->GlowBuffer->Height, 64u);

  // Freeing the entity releases its buffer; the scene frees the rest with its entities.
  XELK_RemoveEntity(scene_, b);
  EXPECT_EQ(scene_->GlowBuffers, c->GlowBuffer);
  EXPECT_EQ(scene_->GlowBuffers->Next, nullptr);
}

TEST_F(GlowBuffers, ABufferWithoutASizeHasNoPixelsAndRgb15HasNoTintTable) {
  ObjectEntity* object = add(0x123456, 1.0f);
  XELK_SetRenderColorModel(XELK_RGB15);
  ASSERT_EQ(XELK_AllocGlowDistBuffer(scene_, object, nullptr), 1u);
  EXPECT_EQ(object->GlowBuffer->Dist, nullptr);
  EXPECT_EQ(object->GlowBuffer->Width, 0u);
  EXPECT_EQ(object->GlowBuffer->TintLUT, nullptr);
  // The model outlives the test, so it is put back to what SetUp chose.
  XELK_SetRenderColorModel(XELK_CLUT8);
}

TEST_F(GlowBuffers, AFailureDetachesEveryBufferAndLeavesNothing) {
  add(0xFF0000, 1.0f);
  add(0x00FF00, 1.0f);
  scene_->Palette = nullptr;  // no tint table can be made
  EXPECT_EQ(XELK_AllocGlowDistBuffers(scene_, nullptr), 0u);
  EXPECT_EQ(scene_->GlowBuffers, nullptr);
  const uint32_t huge[2] = {0x10000, 0x10000};  // more than a 32-bit size
  // With the palette back, the size is the sole reason left for the second failure.
  scene_->Palette = palette_.get();
  EXPECT_EQ(XELK_AllocGlowDistBuffers(scene_, huge), 0u);
  EXPECT_EQ(scene_->GlowBuffers, nullptr);
  for (Entity* e = scene_->Entities; e != nullptr; e = e->Next)
    EXPECT_EQ(static_cast<ObjectEntity*>(e)->GlowBuffer, nullptr);
}

TEST_F(GlowBuffers, AnEntityFreedWithoutItsSceneLeavesItsBufferToTheScene) {
  ObjectEntity* object = add(0xFF0000, 1.0f);
  ASSERT_EQ(XELK_AllocGlowDistBuffers(scene_, nullptr), 1u);
  // The object is taken off the list before it is freed, or TearDown would free it a second time
  // with the scene.
  scene_->Entities = nullptr;
  scene_->EntityCount = 0;
  // Without a scene the buffer's use is given up, but the buffer cannot be taken off the scene's
  // list. It stays there with a count of 0 until XELK_FreeScene, and the heap check in TearDown
  // confirms that it is freed then.
  XELK_FreeEntity(nullptr, object);
  ASSERT_NE(scene_->GlowBuffers, nullptr);
  EXPECT_EQ(scene_->GlowBuffers->UseCount, 0u);
}

}  // namespace
}  // namespace xelk::test

/*
 * Checks the shade table a scene keeps for Gouraud lighting: it is built from a palette on the
 * first request, kept on repeated ones, and freed by its own call rather than through the scene's
 * list of lookup tables.
 */
#include <gtest/gtest.h>

#include "tests/support/counting_heap.h"
#include "tests/support/palette_fixture.h"
#include "xelk/lights.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

using xelk::test::cubePalette;
using xelk::test::makePalette;
using xelk::test::Search;

TEST(GouraudShadeLUT, IsMadeOnceOutsideTheSceneListAndFreedOnItsOwn) {
  // Made before the counting heap, so the check at the end covers the scene and its table but not
  // the palette.
  auto palette = makePalette(cubePalette(), Search::Exact);
  CountingHeap heap;
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  ASSERT_EQ(XELK_AllocGouraudShadeLUT(scene, palette.get()), 1u);
  LUT* made = scene->GouraudShadeLUT;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Type, LUTShade);
  ASSERT_NE(made->Table, nullptr);
  EXPECT_EQ(made->UseCount, 1);
  EXPECT_EQ(scene->LUTs, nullptr);
  // Intensity 0 shades every pen to the pen nearest black.
  for (int pen = 0; pen < 256; ++pen) EXPECT_EQ(made->Table[pen * 256], made->Table[0]) << pen;

  EXPECT_EQ(XELK_AllocGouraudShadeLUT(scene, palette.get()), 1u);
  EXPECT_EQ(scene->GouraudShadeLUT, made);
  // A repeated request returns success but adds no use, so one free is enough however often the
  // table was asked for.
  EXPECT_EQ(made->UseCount, 1);

  XELK_FreeGouraudShadeLUT(scene);
  EXPECT_EQ(scene->GouraudShadeLUT, nullptr);
  // Freeing again, or without a scene, does nothing.
  XELK_FreeGouraudShadeLUT(scene);
  XELK_FreeGouraudShadeLUT(nullptr);
  XELK_free(scene);
  EXPECT_TRUE(heap.everyBlockFreedOnce());  // the record, the table and the scene, each once
}

TEST(GouraudShadeLUT, WithoutAPaletteNoneIsMade) {
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  EXPECT_EQ(XELK_AllocGouraudShadeLUT(scene, nullptr), 0u);
  EXPECT_EQ(scene->GouraudShadeLUT, nullptr);
  EXPECT_EQ(XELK_AllocGouraudShadeLUT(nullptr, nullptr), 0u);
  XELK_free(scene);
}

}  // namespace

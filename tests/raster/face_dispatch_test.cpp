/*
 * Checks how a face finds its drawing routine, first as a plain choice of route from colour model
 * and surface flags, then through a call to XELK_RenderFace2. That call takes its phase, model and
 * type mask from globals and its flags from the face's owner, so the table-driven test sets all
 * four before each call. The recorder then tells which table cell was entered, and an empty
 * recording means that none was.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "raster/face_route.h"
#include "scene/render_state.h"
#include "tests/support/face_recorder.h"
#include "tests/support/scoped_global.h"
#include "xelk/entity.h"

namespace {

struct RouteCase {
  uint32_t model;
  uint32_t flags;
  FaceRoute route;
};

// The combined flags show the order: glow wins over volume, and an unknown model gives None even
// with glow set.
TEST(FaceDispatch, RouteFollowsModelThenGlowThenVolume) {
  const RouteCase cases[] = {
      {XELK_CLUT8, 0, FaceRoute::CLUT8Table},
      {XELK_CLUT8, SFGlow, FaceRoute::CLUT8Glow},
      // An 8-bit view has no volume route: a volume goes through the table by its low bits.
      {XELK_CLUT8, SFVolume | SFEnv, FaceRoute::CLUT8Table},
      {XELK_CLUT8, SFGlow | SFVolume, FaceRoute::CLUT8Glow},
      {XELK_RGB15, SFTrn | SFTxt | SFGur, FaceRoute::RGB15Table},
      {XELK_RGB15, SFVolume, FaceRoute::RGB15Volume},
      {XELK_RGB15, SFGlow | SFVolume, FaceRoute::RGB15Glow},
      {2, 0, FaceRoute::None},
      {2, SFGlow, FaceRoute::None},
  };
  for (const RouteCase& c : cases) {
    EXPECT_EQ(surfaceRoute(c.model, c.flags), c.route) << c.model << " " << std::hex << c.flags;
  }
}

class RenderFace2Test : public ::testing::Test {
 protected:
  // The face points into the fixture's own members, so a test can change owner_ or corners_ and
  // the next call sees it.
  RenderFace2Test() {
    face_.Vert[0] = &corners_[0];
    face_.Vert[1] = &corners_[1];
    face_.Vert[2] = &corners_[2];
    face_.Owner = &owner_;
  }

  // Declared ahead of recorder_, so these are destroyed after it, as members go in reverse order.
  ScopedGlobal<uint32_t> phase_{XELK_RenderPhase}, model_{XELK_RenderColorModel},
      mask_{XELK_RenderTypeMask};
  FaceRecorder recorder_;
  ObjectEntity owner_{};
  Vertex corners_[3]{};
  Face face_{};
};

struct DispatchCase {
  uint32_t phase;
  uint32_t model;
  uint32_t flags;
  uint32_t typeMask;
  std::optional<std::pair<uint32_t, uint32_t>> cell;  // (model, index) drawn, or nothing
};

// The cell index is the low six surface flags combined with the type mask. SFTrn, SFTxt and SFGur
// give 1 + 2 + 32 = 0x23, and SFTxt with XELK_RTFog gives 2 + 64 = 66.
TEST_F(RenderFace2Test, PicksTheCellOfTheRenderTypeMaskOrNothing) {
  const DispatchCase cases[] = {
      {XELK_PhaseMain, XELK_CLUT8, SFTrn | SFTxt | SFGur, 0, {{XELK_CLUT8, 0x23}}},
      {XELK_PhaseMain, XELK_CLUT8, SFTxt, XELK_RTFog, {{XELK_CLUT8, 66}}},
      // Bits above the low six do not enter the index.
      {XELK_PhaseMain, XELK_CLUT8, SFVolume | SFEnv | SFTwoSided | SFBehind, 0, {{XELK_CLUT8, 4}}},
      {XELK_PhaseMain, XELK_RGB15, SFTxt | SFPrs, XELK_RTFog, {{XELK_RGB15, 0x52}}},
      // The after-passes dispatch like the main pass.
      {XELK_PhaseCollected, XELK_RGB15, 0, 0, {{XELK_RGB15, 0}}},
      {XELK_PhaseShadowApply, XELK_CLUT8, SFEnv, 0, {{XELK_CLUT8, 4}}},
      {XELK_PhaseGlowTint, XELK_CLUT8, SFGur, XELK_RTFog, {{XELK_CLUT8, 96}}},
      // Glow and volume faces leave the tables alone.
      {XELK_PhaseMain, XELK_CLUT8, SFGlow | SFTxt, 0, std::nullopt},
      {XELK_PhaseMain, XELK_RGB15, SFVolume, 0, std::nullopt},
      {XELK_PhaseMain, XELK_RGB15, SFGlow | SFVolume, 0, std::nullopt},
      // An unknown colour model draws nothing in any phase but the shadow passes.
      {XELK_PhaseMain, 2, 0, 0, std::nullopt},
      {XELK_PhaseCollected, 2, SFTxt, 0, std::nullopt},
      {XELK_PhaseGlowTint, 2, 0, XELK_RTFog, std::nullopt},
  };
  for (const DispatchCase& c : cases) {
    // Recorded faces pile up across calls, so without this the count of one below would fail from
    // the second drawn case on.
    recorder_.clear();
    XELK_RenderPhase = c.phase;
    XELK_RenderColorModel = c.model;
    XELK_RenderTypeMask = c.typeMask;
    owner_.SurfaceFlags = c.flags;
    XELK_RenderFace2(&face_);
    const auto& got = recorder_.faces();
    if (!c.cell) {
      EXPECT_TRUE(got.empty()) << "phase " << c.phase << " flags " << std::hex << c.flags;
      continue;
    }
    // This has to stop the test on a wrong count, because got[0] is read next.
    ASSERT_EQ(got.size(), 1u) << "phase " << c.phase << " flags " << std::hex << c.flags;
    EXPECT_EQ(got[0].model, c.cell->first);
    EXPECT_EQ(got[0].index, c.cell->second);
    EXPECT_EQ(got[0].owner, &owner_);
  }
}

// With a null owner, reading the surface flags before the phase is tested would dereference null.
// Model 7 matches neither known model. The recorder is checked once at the end, since a cell
// entered by any of the six calls would still be there.
TEST_F(RenderFace2Test, ShadowPassesIgnoreModelAndOwner) {
  face_.Owner = nullptr;  // read by nothing in these phases
  for (uint32_t phase : {XELK_PhaseShadowDepth, XELK_PhaseShadowStencil}) {
    for (uint32_t model : {uint32_t{XELK_CLUT8}, uint32_t{XELK_RGB15}, 7u}) {
      XELK_RenderPhase = phase;
      XELK_RenderColorModel = model;
      XELK_RenderFace2(&face_);
    }
  }
  EXPECT_TRUE(recorder_.faces().empty());
}

}  // namespace

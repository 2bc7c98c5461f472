// The glow faces of both colour models: each walks the pixels its model's opaque faces cover
// (the integer edge walk of CLUT8, the sub-pixel walk of RGB15) to fill the markers of the main
// pass or to stamp them in the glow pass.
#include <cstdint>
#include <optional>

#include "raster/core/float_edges.h"
#include "raster/core/integer_edges.h"
#include "raster/core/vertex_sort.h"
#include "raster/glow/glow_stamp.h"
#include "raster/rgb15/rgb15_face.h"
#include "scene/render_state.h"
#include "xelk/glow.h"
#include "xelk/mesh.h"

namespace {

// Rows as the opaque CLUT8 faces fill them: left .. right of every row, top to bottom; nothing
// for a face of no height or no width.
struct Clut8Rows {
  const Face& face;

  template <class Row>
  void operator()(Row&& row) const {
    const std::optional<IntegerEdges> edges = integerEdges(sortByScreenY(face));
    if (!edges) return;
    const MiddleRow middle = middleRow(*edges);
    if (middle.w == 0) return;
    walkIntegerRows<false>(*edges, middle.w < 0, [&](int32_t y, int32_t left, int32_t right) {
      if (wrapSub(right, left) >= 0) row(y, left, right);
    });
  }
};

// Rows as the RGB15 faces cover them.
struct Rgb15Rows {
  const Face& face;

  template <class Row>
  void operator()(Row&& row) const {
    std::optional<FloatEdgeWalk<rgb15::kEdgeRules>> walk =
        FloatEdgeWalk<rgb15::kEdgeRules>::setUp(sortByScreenY(face));
    if (!walk) return;
    walk->walk([&](const FloatRow& r) {
      if (wrapSub(r.right, r.left) >= 0) row(r.y, r.left, r.right);
      return true;
    });
  }
};

}  // namespace

void XELK_CLUT8GlowFace(Face* face) {
  if (XELK_RenderPhase == XELK_PhaseMain) {
    fillGlowFace(XELK_Chunky8, kClut8GlowMarkers, Clut8Rows{*face});
  } else if (XELK_RenderPhase == XELK_PhaseCollected) {
    stampGlowFace(*face, XELK_Chunky8, kClut8GlowMarkers, Clut8Rows{*face});
  }
}

void XELK_RGB15GlowFace_RENDERING(Face* face) {
  fillGlowFace(XELK_Chunky16, kRgb15GlowMarkers, Rgb15Rows{*face});
}

void XELK_RGB15GlowFace_POSTPROCESS1(Face* face) {
  stampGlowFace(*face, XELK_Chunky16, kRgb15GlowMarkers, Rgb15Rows{*face});
}

void XELK_RGB15GlowFace(Face* face) {
  if (XELK_RenderPhase == XELK_PhaseMain) return XELK_RGB15GlowFace_RENDERING(face);
  XELK_RGB15GlowFace_POSTPROCESS1(face);
}

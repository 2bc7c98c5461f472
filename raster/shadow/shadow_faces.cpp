// XELK_Shadow1Face and XELK_Shadow2Face: the RGB15 family's float edge walk and coverage with
// one interpolant, w = 1/z in single precision, read against the depth buffer.
#include <cmath>
#include <cstdint>
#include <optional>

#include "raster/core/float_edges.h"
#include "raster/core/plane_gradients.h"
#include "raster/core/span_painter.h"
#include "raster/core/vertex_sort.h"
#include "raster/rgb15/rgb15_face.h"
#include "raster/shadow/inverse_depth_spans.h"
#include "scene/render_state.h"
#include "xelk/mesh.h"
#include "xelk/shadow.h"

namespace {

// The RGB15 family's walk: positions to the nearest 65,536th, spans from ceil(left) to
// floor(right).
constexpr FloatEdgeRules kRules = rgb15::kEdgeRules;

template <ShadowPass P>
void drawShadowFace(const Face& face) {
  const SortedCorners c = sortByScreenY(face);
  std::optional<FloatEdgeWalk<kRules>> walk = FloatEdgeWalk<kRules>::setUp(c);
  if (!walk) return;
  const PlaneGradients plane = PlaneGradients::of(c);
  if (plane.d == 0.0f) return;
  const float w0 = 1.0f / c.v0->CamPos[2];
  const float w1 = 1.0f / c.v1->CamPos[2];
  const float w2 = 1.0f / c.v2->CamPos[2];
  const float rowStep = plane.perRow(w0, w2);
  InverseDepthSpans<P> spans{walk->longIsLeft(), w0 + (std::ceil(plane.y0) - plane.y0) * rowStep,
                             rowStep, plane.perPixel(w0, w1, w2), face.StencilStep};
  paintFloatFaceBySide(*walk, spans, XELK_ZBuffer, XELK_ChunkyWidth);
}

}  // namespace

void XELK_Shadow1Face(Face* face) { drawShadowFace<ShadowPass::Depth>(*face); }

void XELK_Shadow2Face(Face* face) { drawShadowFace<ShadowPass::Stencil>(*face); }

// XELK_Shadow1Face and XELK_Shadow2Face: the RGB15 family's float edge walk and coverage with
// one interpolant, w = 1/z in single precision, read against the depth buffer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "raster/core/float_edges.h"
#include "raster/core/plane_gradients.h"
#include "raster/core/span_painter.h"
#include "raster/core/vertex_sort.h"
#include "raster/rgb15/rgb15_face.h"
#include "scene/render_state.h"
#include "xelk/mesh.h"
#include "xelk/shadow.h"

namespace {

// The RGB15 family's walk: positions to the nearest 65,536th, spans from ceil(left) to
// floor(right).
constexpr FloatEdgeRules kRules = rgb15::kEdgeRules;

enum class ShadowPass : uint8_t {
  Depth,    // the nearest surface's w is kept
  Stencil,  // the step is counted where the face lies in front of the kept surface
};

// w stepped down the long edge per row and across a span per pixel; spans are painted over the
// depth buffer, the stencil addressed at the same offset.
template <ShadowPass P>
struct InverseDepthSpans {
  using Pixel = float;

  bool longIsLeft;
  float row;       // w where the current row meets the long edge
  float rowStep;   // down the long edge
  float perPixel;  // across, per pixel to the right
  uint8_t step;    // the stencil step

  void paint(const Span<float>& span) {
    float w = row + static_cast<float>(span.prestep) * perPixel * (1.0f / 65536.0f);
    const float pixelStep = longIsLeft ? perPixel : -perPixel;
    float* depth = span.first;
    for (int32_t i = 0; i < span.count; ++i, depth += span.step, w += pixelStep) {
      if (!(*depth < w)) continue;
      if constexpr (P == ShadowPass::Depth) {
        *depth = w;
      } else {
        uint8_t& counter = XELK_Chunky8[depth - XELK_ZBuffer];
        counter = static_cast<uint8_t>(counter + step);
      }
    }
  }

  void nextRow() { row += rowStep; }
};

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
  paintFloatFace(*walk, spans, XELK_ZBuffer, XELK_ChunkyWidth);
}

}  // namespace

void XELK_Shadow1Face(Face* face) { drawShadowFace<ShadowPass::Depth>(*face); }

void XELK_Shadow2Face(Face* face) { drawShadowFace<ShadowPass::Stencil>(*face); }

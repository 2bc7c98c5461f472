// XELK_RenderFace2: draws one face with the rasterizer its route names (or keeps it for the
// bands of a main pass drawn in bands); the entry points of pending families are their model's
// NULL face.
#include "pipeline/banded_pass.h"
#include "raster/face_families.h"
#include "raster/face_route.h"
#include "scene/render_state.h"
#include "xelk/face_raster.h"

namespace {

// The rasterizer of a face, and what of the face it reads (kept when the face is kept for bands):
// its fields, and those of a table member's render type bits, worked out only for a kept face.
struct Rasterizer {
  XELK_FaceFunc draw;
  uint32_t fields;
  uint32_t effects = 0;

  uint32_t keptFields() const { return fields | screenFieldsOf(effects); }
};

Rasterizer rasterizerOf(const Face* face) {
  // The shadow passes decide on the phase alone, without reading the owner.
  if (XELK_RenderPhase == XELK_PhaseShadowDepth) {
    return {faceMemberFunction<kShadow1Face>(), kScreenDepth};
  }
  if (XELK_RenderPhase == XELK_PhaseShadowStencil) {
    return {faceMemberFunction<kShadow2Face>(), kScreenDepth | kScreenStencilStep};
  }
  const uint32_t flags = static_cast<const ObjectEntity*>(face->Owner)->SurfaceFlags;
  const uint32_t index = (flags & XELK_RTSurfaceBits) | XELK_RenderTypeMask;
  switch (surfaceRoute(XELK_RenderColorModel, flags)) {
    case FaceRoute::CLUT8Glow:
      return {faceMemberFunction<kCLUT8GlowFace>(), 0};
    case FaceRoute::RGB15Glow:
      return {faceMemberFunction<kRGB15GlowFace>(), 0};
    case FaceRoute::RGB15Volume:
      return {faceMemberFunction<kRGB15VolFace>(), kEveryScreenField};
    case FaceRoute::CLUT8Table:
      return {XELK_RCLUT8FFuncTable[index], 0, index};
    case FaceRoute::RGB15Table:
      return {XELK_RRGB15FFuncTable[index], 0, index};
    case FaceRoute::None:
      break;
  }
  return {nullptr, 0};
}

}  // namespace

void XELK_RenderFace2(Face* face) {
  const Rasterizer r = rasterizerOf(face);
  if (r.draw == nullptr) return;
  if (ScreenFacePart* kept = keptScreenFaces) {
    kept->add(r.draw, *face, r.keptFields());
  } else {
    r.draw(face);
  }
}

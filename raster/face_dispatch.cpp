// XELK_RenderFace2: draws one face with the rasterizer its route names (or keeps it for the
// bands of a main pass drawn in bands); the entry points of pending families are their model's
// NULL face.
#include "pipeline/banded_pass.h"
#include "raster/face_families.h"
#include "raster/face_route.h"
#include "scene/render_state.h"
#include "xelk/face_raster.h"

namespace {

XELK_FaceFunc rasterizerOf(const Face* face) {
  // The shadow passes decide on the phase alone, without reading the owner.
  if (XELK_RenderPhase == XELK_PhaseShadowDepth) return faceMemberFunction<kShadow1Face>();
  if (XELK_RenderPhase == XELK_PhaseShadowStencil) return faceMemberFunction<kShadow2Face>();
  const uint32_t flags = static_cast<const ObjectEntity*>(face->Owner)->SurfaceFlags;
  const uint32_t index = (flags & XELK_RTSurfaceBits) | XELK_RenderTypeMask;
  switch (surfaceRoute(XELK_RenderColorModel, flags)) {
    case FaceRoute::CLUT8Glow: return faceMemberFunction<kCLUT8GlowFace>();
    case FaceRoute::RGB15Glow: return faceMemberFunction<kRGB15GlowFace>();
    case FaceRoute::RGB15Volume: return faceMemberFunction<kRGB15VolFace>();
    case FaceRoute::CLUT8Table: return XELK_RCLUT8FFuncTable[index];
    case FaceRoute::RGB15Table: return XELK_RRGB15FFuncTable[index];
    case FaceRoute::None: break;
  }
  return nullptr;
}

}  // namespace

void XELK_RenderFace2(Face* face) {
  const XELK_FaceFunc draw = rasterizerOf(face);
  if (draw == nullptr) return;
  if (ScreenFaceList* kept = keptScreenFaces) {
    kept->add(draw, *face);
  } else {
    draw(face);
  }
}

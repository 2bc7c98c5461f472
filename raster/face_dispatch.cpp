// XELK_RenderFace2: draws one face with the rasterizer its route names.
#include "raster/face_families.h"
#include "raster/face_route.h"
#include "scene/render_state.h"
#include "xelk/face_raster.h"

void XELK_RenderFace2(Face* face) {
  // The shadow passes decide on the phase alone, without reading the owner.
  if (XELK_RenderPhase == XELK_PhaseShadowDepth) return faceMemberFunction<kShadow1Face>()(face);
  if (XELK_RenderPhase == XELK_PhaseShadowStencil) return faceMemberFunction<kShadow2Face>()(face);
  const uint32_t flags = static_cast<const ObjectEntity*>(face->Owner)->SurfaceFlags;
  const uint32_t index = (flags & XELK_RTSurfaceBits) | XELK_RenderTypeMask;
  switch (surfaceRoute(XELK_RenderColorModel, flags)) {
    case FaceRoute::CLUT8Glow: return faceMemberFunction<kCLUT8GlowFace>()(face);
    case FaceRoute::RGB15Glow: return faceMemberFunction<kRGB15GlowFace>()(face);
    case FaceRoute::RGB15Volume: return faceMemberFunction<kRGB15VolFace>()(face);
    case FaceRoute::CLUT8Table: return XELK_RCLUT8FFuncTable[index](face);
    case FaceRoute::RGB15Table: return XELK_RRGB15FFuncTable[index](face);
    case FaceRoute::None: return;
  }
}

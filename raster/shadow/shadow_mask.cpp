// The shadow mask of a frame: the depth pass over the frame's depth list, then the stencil pass
// over the quads of every shadow-casting light.
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "pipeline/banded_pass.h"
#include "pipeline/clip_face.h"
#include "pipeline/deep_entry_type.h"
#include "pipeline/pixel_fill.h"
#include "pipeline/render_threads.h"
#include "pipeline/screen_faces.h"
#include "raster/shadow/quad_faces.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/face_raster.h"
#include "xelk/memory.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/shadow.h"
#include "xelk/xview.h"

namespace {

// The cleared depth: the largest subnormal, practically 0 (nothing there).
const float kNoSurface = std::bit_cast<float>(uint32_t{0x007FFFFF});

// Rows first .. end - 1 of a buffer of the view's size set to the value.
template <typename T>
void fillRows(T* buffer, T value, int32_t first, int32_t end) {
  const auto width = static_cast<size_t>(XELK_ChunkyWidth);
  fillValues(buffer + first * width, (end - first) * width, value);
}

template <typename T>
bool ensurePerPixel(T*& buffer, const XView& view) {
  if (buffer == nullptr) buffer = static_cast<T*>(XELK_calloc(view.Width * view.Height, sizeof(T)));
  return buffer != nullptr;
}

void clearDepthRows(int32_t first, int32_t end) { fillRows(XELK_ZBuffer, kNoSurface, first, end); }

void clearStencilRows(int32_t first, int32_t end) {
  fillRows(XELK_StencilBuffer, uint8_t{0}, first, end);
}

bool onScreenPlane(const Vertex& v) {
  return std::isfinite(v.ScreenX) && std::isfinite(v.ScreenY);
}

// A shadow face has no owner: the stencil pass reads none. A far corner whose light ray runs
// parallel to the chosen border has no point there (its offset divides by 0): the face with it
// is left out rather than handed to the clipper, which would make it a corner it cannot place.
void drawShadowFace(Vertex& a, Vertex& b, Vertex& c) {
  if (!onScreenPlane(a) || !onScreenPlane(b) || !onScreenPlane(c)) return;
  Face face{};
  face.Vert[0] = &a, face.Vert[1] = &b, face.Vert[2] = &c;
  face.StencilStep = stencilStepOf(a, b, c);
  if ((a.ClipCode | b.ClipCode | c.ClipCode) != 0) {
    XELK_RenderClipFace(&face);
  } else {
    XELK_RenderFace2(&face);
  }
}

void drawQuad(const ShadowQuad& quad) {
  std::array<Vertex, 4> v = quadVertices(quad);
  drawShadowFace(v[0], v[1], v[2]);
  drawShadowFace(v[0], v[2], v[3]);
}

// The quads of every shadow-casting light, drawn or kept as the stencil pass's faces.
void setUpQuads(const Scene& scene) {
  for (Entity* e = scene.Entities; e != nullptr; e = e->Next) {
    if (e->Kind != XELK_KindLight) continue;
    const auto& light = static_cast<const LightEntity&>(*e);
    if ((light.LightFlags & LFCastShadows) == 0) continue;
    for (const ShadowVolume* v = light.ShadowVolume; v != nullptr; v = v->Next) {
      for (uint32_t q = 0; q < v->QuadCount; ++q) drawQuad(v->Quads[q]);
    }
  }
}

// The depth pass over the frame's faces, then the stencil pass over the quads, counting through
// XELK_Chunky8. In bands each band draws its quads right after its faces, while its depth is
// still cached: the quads are set up at once into a part after the depth list's, whose faces
// the bands' run sets up in the depth pass's phase.
void drawMask(Scene& scene) {
  XELK_RenderPhase = XELK_PhaseShadowDepth;
  BandedPass bands(XELK_ChunkyHeight);
  if (bands.kept()) {
    bands.setUpDepthList(scene, false, nullptr);
  } else {
    clearDepthRows(0, XELK_ChunkyHeight);
    for (uint32_t i = 0; i < scene.DeepCount; ++i) {
      const DeepEntry& entry = scene.DeepBuffer[i];
      if (entry.Type == kEntryFace) XELK_RenderFace(static_cast<Face*>(entry.Item));
    }
  }
  XELK_RenderPhase = XELK_PhaseShadowStencil;
  uint8_t* const drawing = XELK_Chunky8;
  XELK_Chunky8 = XELK_StencilBuffer;
  if (bands.kept()) {
    keptScreenFaces = &bandedFaces().addPart();
  } else {
    clearStencilRows(0, XELK_ChunkyHeight);
  }
  setUpQuads(scene);
  if (bands.kept()) {
    XELK_RenderPhase = XELK_PhaseShadowDepth;
    bands.drawPreparing([](int32_t first, int32_t end) {
      clearDepthRows(first, end);
      clearStencilRows(first, end);
    });
    XELK_RenderPhase = XELK_PhaseShadowStencil;
  }
  XELK_Chunky8 = drawing;
}

}  // namespace

void XELK_CreateShadowMask(Scene* scene, XView* view) {
  XELK_ZBuffer = nullptr;
  XELK_StencilBuffer = nullptr;
  if (!ensurePerPixel(view->ZBuffer, *view) || !ensurePerPixel(view->StencilBuffer, *view)) return;
  XELK_ZBuffer = view->ZBuffer;
  XELK_StencilBuffer = view->StencilBuffer;
  drawMask(*scene);
}

void XELK_RemoveShadowMask(Scene* /*scene: not read*/, XView* view) {
  if (view->ZBuffer != nullptr) {
    XELK_free(view->ZBuffer);
    view->ZBuffer = nullptr;
    XELK_ZBuffer = nullptr;
  }
  if (view->StencilBuffer != nullptr) {
    XELK_free(view->StencilBuffer);
    view->StencilBuffer = nullptr;
    XELK_StencilBuffer = nullptr;
  }
}

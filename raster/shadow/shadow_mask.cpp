// The shadow mask of a frame: the depth pass over the frame's depth list, then the stencil pass
// over the quads of every shadow-casting light.
#include <algorithm>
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
void fillRows(T* buffer, int32_t first, int32_t end, T value) {
  const auto width = static_cast<size_t>(XELK_ChunkyWidth);
  fillValues(buffer + first * width, (end - first) * width, value);
}

// Bands of the view small enough that the depth buffer's part in one stays in a core's own
// cache from its clear on while the faces are drawn. A buffer of at most a few such parts is
// mostly still cached when drawn whole, and there setting up every face once per band costs
// more than it saves: one band.
uint32_t cachedDepthBands() {
  constexpr size_t kBandBytes = 256 * 1024;
  constexpr size_t kWholeBytes = 2 * 1024 * 1024;
  const size_t rowBytes = static_cast<size_t>(XELK_ChunkyWidth) * sizeof(float);
  const auto height = static_cast<size_t>(XELK_ChunkyHeight);
  if (rowBytes * height <= kWholeBytes) return 1;
  const size_t rows = std::max<size_t>(kBandBytes / rowBytes, 1);
  return static_cast<uint32_t>((height + rows - 1) / rows);
}

// Draws the faces kept so far in bands, each band first clearing its own rows (clearRows(first,
// end)) while they are still in its thread's cache. Without bands the faces have been drawn
// already, on buffers cleared before them.
template <class ClearRows>
void drawOnClearedBands(BandedPass& bands, ClearRows&& clearRows) {
  const int32_t height = XELK_ChunkyHeight;
  const ScreenFaceList& faces = bandedFaces();
  bands.draw([&](uint32_t band, auto&& paint) {
    const BandRows rows = faces.rowsOf(band);
    const int32_t first = std::max(rows.first, 0);
    const int32_t end = std::min(rows.end, height);
    if (first < end) clearRows(first, end);
    paint();
  });
}

template <typename T>
bool ensurePerPixel(T*& buffer, const XView& view) {
  if (buffer == nullptr) buffer = static_cast<T*>(XELK_calloc(view.Width * view.Height, sizeof(T)));
  return buffer != nullptr;
}

void clearDepthRows(int32_t first, int32_t end) { fillRows(XELK_ZBuffer, first, end, kNoSurface); }

void clearStencilRows(int32_t first, int32_t end) {
  fillRows(XELK_StencilBuffer, first, end, uint8_t{0});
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

// Calls quad(q) for the quads of every shadow-casting light.
template <class Quad>
void forEachShadowQuad(const Scene& scene, Quad&& quad) {
  for (Entity* e = scene.Entities; e != nullptr; e = e->Next) {
    if (e->Kind != XELK_KindLight) continue;
    const auto& light = static_cast<const LightEntity&>(*e);
    if ((light.LightFlags & LFCastShadows) == 0) continue;
    for (const ShadowVolume* v = light.ShadowVolume; v != nullptr; v = v->Next) {
      for (uint32_t q = 0; q < v->QuadCount; ++q) quad(v->Quads[q]);
    }
  }
}

// Whether the depth pass's bands on one thread draw the quads too: a quad runs to the view
// border and is set up once in every band it reaches, which only few quads repay.
bool fewQuads(const Scene& scene) {
  constexpr uint32_t kFewQuads = 64;
  uint32_t quads = 0;
  forEachShadowQuad(scene, [&](const ShadowQuad&) { ++quads; });
  return quads <= kFewQuads;
}

// The depth pass over the frame's faces, then the stencil pass over the quads, counting through
// XELK_Chunky8. Each band draws its quads right after its faces, while its depth is still
// cached; on one thread only when the quads are few, else they are drawn whole after the depth
// pass.
void drawMask(Scene& scene) {
  XELK_RenderPhase = XELK_PhaseShadowDepth;
  BandedPass bands(XELK_ChunkyHeight, cachedDepthBands());
  if (bands.kept()) {
    bands.setUpDepthList(scene, false, nullptr);
  } else {
    clearDepthRows(0, XELK_ChunkyHeight);
    for (uint32_t i = 0; i < scene.DeepCount; ++i) {
      const DeepEntry& entry = scene.DeepBuffer[i];
      if (entry.Type == kEntryFace) XELK_RenderFace(static_cast<Face*>(entry.Item));
    }
  }
  const bool bandsDrawBoth = bands.kept() && (renderWorkers().threads() > 1 || fewQuads(scene));
  if (!bandsDrawBoth) drawOnClearedBands(bands, clearDepthRows);
  XELK_RenderPhase = XELK_PhaseShadowStencil;
  uint8_t* const drawing = XELK_Chunky8;
  XELK_Chunky8 = XELK_StencilBuffer;
  if (bandsDrawBoth) {
    keptScreenFaces = &bandedFaces().addPart();
  } else {
    clearStencilRows(0, XELK_ChunkyHeight);
  }
  forEachShadowQuad(scene, drawQuad);
  drawOnClearedBands(bands, [](int32_t first, int32_t end) {
    clearDepthRows(first, end);
    clearStencilRows(first, end);
  });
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

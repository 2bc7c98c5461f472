// XELK_RenderScene: draws a frame that XELK_TransformScene has just transformed into the same
// view: the per-frame light data, the depth list far to near, and the blend of a view in blend
// mode. The after-passes (glow, shadows, light effects) run at the points marked "After-pass".
#include <cstddef>
#include <cstdint>

#include "pipeline/banded_pass.h"
#include "pipeline/collected_entries.h"
#include "pipeline/deep_entry_type.h"
#include "pipeline/finishing_passes.h"
#include "pipeline/glow_steps.h"
#include "pipeline/object_lights.h"
#include "pipeline/post_collection.h"
#include "pipeline/post_entries.h"
#include "pipeline/publish_render_state.h"
#include "pipeline/row_bands.h"
#include "scene/render_state.h"
#include "xelk/color_model.h"
#include "xelk/face_raster.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/shadow.h"
#include "xelk/xview.h"

namespace {

// Spread form of an RGB15 pixel: red in bits 20-24, green in 10-14, blue in 0-4, each channel
// with room above it for the blend's product.
uint32_t spread(uint16_t pixel) {
  return (pixel & 0x7C00u) << 10 | (pixel & 0x03E0u) << 5 | (pixel & 0x001Fu);
}

uint16_t unspread(uint32_t m) {
  return static_cast<uint16_t>((m >> 10 & 0x7C00u) | (m >> 5 & 0x03E0u) | (m & 0x001Fu));
}

// The new frame (Buffer2) moved into the displayed one (Buffer1): through the mix table in
// CLUT8, 15/32 of the way per channel in RGB15.
void blend(const XView& view) {
  const size_t width = view.Width;
  const bool clut8 = XELK_RenderColorModel == XELK_CLUT8;
  if (!clut8 && XELK_RenderColorModel != XELK_RGB15) return;
  inRowBands(static_cast<int32_t>(view.Height), [&](int32_t first, int32_t end) {
    if (clut8) {
      auto* shown = static_cast<uint8_t*>(view.Buffer1);
      const auto* fresh = static_cast<const uint8_t*>(view.Buffer2);
      for (size_t i = first * width; i < end * width; ++i) {
        shown[i] = view.MixLUT[fresh[i] * 256u + shown[i]];
      }
    } else {
      auto* shown = static_cast<uint16_t*>(view.Buffer1);
      const auto* fresh = static_cast<const uint16_t*>(view.Buffer2);
      for (size_t i = first * width; i < end * width; ++i) {
        const uint32_t o = spread(shown[i]);
        const uint32_t n = spread(fresh[i]);
        shown[i] = unspread(o + ((15u * (n - o)) >> 5));
      }
    }
  });
}

}  // namespace

void XELK_RenderScene(Scene* scene, Entity* /*camera: the transform's*/, XView* view) {
  // A view made in the other colour model, or one the transform did not publish in this one, is
  // left untouched: nothing is drawn, blended or changed in the render state.
  if (view->PixelSize != XELK_PixelSize || !chunkyFitsColorModel()) return;
  XELK_RenderTypeMask = (scene->Flags & SceneFogModeMask) ? uint32_t{XELK_RTFog} : 0;
  // After-pass A1: glow frame start.
  startGlowFrame(*scene, *view);
  // After-pass A2: shadow preparation. The shadow depth pass reads no light, so the lights may
  // be lit beside it.
  const bool shadows = (scene->Flags & SceneShadows) != 0;
  if (shadows) {
    lightObjectsBesideNextRun(*scene);
    XELK_CreateShadowVolumes(scene);
    XELK_CreateShadowMask(scene, view);
    finishBesideWork();
  } else {
    lightObjects(*scene);
    XELK_RemoveShadowVolumes(scene);
    XELK_RemoveShadowMask(scene, view);
  }

  PostEntries post(*scene);
  XELK_RenderPhase = XELK_PhaseMain;
  BandedPass bands(XELK_ChunkyHeight);
  if (bands.kept()) {
    bands.setUpDepthList(*scene, true, &post);
  } else {
    for (uint32_t i = 0; i < scene->DeepCount; ++i) {
      const DeepEntry& entry = scene->DeepBuffer[i];
      switch (entry.Type) {
        case kEntryFace:
        case kEntryVolumeFace:
          XELK_RenderFace(static_cast<Face*>(entry.Item));
          // After-pass A3: per-face collection.
          collectFace(*static_cast<Face*>(entry.Item), post);
          break;
        case kEntryLight:
          // After-pass A4: light collection.
          collectLight(entry, post);
          break;
        default: break;
      }
    }
  }
  bands.draw();

  XELK_RenderPhase = XELK_PhaseCollected;
  // After-pass A5: the collected entries, near to far.
  runCollectedEntries(*scene, *view, post);
  XELK_RenderPhase = XELK_PhaseShadowApply;
  // After-pass A6: shadow application and light-effect pictures; after-pass A7: glow
  // composition. One pass over the pixels in bands, each pixel taking the three in turn.
  finishPixels(*scene, *view, post, shadows);
  XELK_RenderPhase = XELK_PhaseGlowTint;

  if (view->Flags & XViewBlend) blend(*view);
}

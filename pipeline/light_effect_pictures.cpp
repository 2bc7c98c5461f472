#include "pipeline/light_effect_pictures.h"

#include <cstdint>

#include "numeric/fixed_point.h"
#include "pipeline/deep_entry_type.h"
#include "scene/render_state.h"
#include "xelk/clut8_map_scale.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/light_effect.h"
#include "xelk/map.h"
#include "xelk/rgb15_map_scale.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

namespace {

// A point that shows an effect: the effect, where it is on the screen, its depth and the factor
// its pictures are scaled by besides the distance.
struct EffectPoint {
  const LightEffect* effect;
  float screenX, screenY, depth, factor;
};

EffectPoint pointOf(const DeepEntry& entry) {
  if (entry.Type == kEntryLight) {
    const auto& light = *static_cast<const LightEntity*>(entry.Item);
    const float factor = (light.LightFlags & LFScaledEffect) ? light.Intensity : 1.0f;
    return {light.LightEffect, light.ScreenX, light.ScreenY, light.CamZ, factor};
  }
  const auto& face = *static_cast<const Face*>(entry.Item);
  const Vertex& v = *face.Vert[static_cast<uint32_t>(entry.Depth)];
  const auto& owner = *static_cast<const ObjectEntity*>(face.Owner);
  return {owner.LightEffect, v.ScreenX, v.ScreenY, v.CamPos[2], 1.0f};
}

// Where the centre of a picture of `side` pixels goes on one axis: `along` (16.16) of the way
// from the screen centre to the point, the product taken in 32 bits.
int32_t pictureStart(float point, int32_t centre, int32_t along, int32_t side) {
  const int32_t offset = wrapMul(wrapSub(truncToInt32(point), centre), along);
  return truncToInt32(static_cast<float>(offset) / 65536.0f + static_cast<float>(centre) -
                      static_cast<float>(side >> 1));
}

void drawElement(const LEffectElement& e, const EffectPoint& p, float scale, XView& view) {
  const Map& map = *e.Map;
  const float q = scale * static_cast<float>(e.Size) / 65536.0f;
  const int32_t w = truncToInt32(static_cast<float>(map.Width) * q);
  const int32_t h = truncToInt32(static_cast<float>(map.Height) * q);
  if (w <= 0 || h <= 0) return;
  const int32_t x0 = pictureStart(p.screenX, XELK_ChunkyWidth2, e.AxisPos, w);
  const int32_t y0 = pictureStart(p.screenY, XELK_ChunkyHeight2, e.AxisPos, h);
  if (x0 >= static_cast<int64_t>(view.Width) || int64_t{x0} + w <= 0 ||
      y0 >= static_cast<int64_t>(view.Height) || int64_t{y0} + h <= 0) {
    return;
  }
  if (XELK_RenderColorModel == XELK_CLUT8) {
    // An element without a table (blend mode 3, or loaded without a palette) draws nothing.
    if (e.LUT != nullptr && e.LUT->Table != nullptr) {
      XELK_MapScaleRect(&view, x0, y0, e.Map, w, h, e.LUT);
    }
  } else {
    XELK_MapScaleRect15(&view, x0, y0, e.Map, w, h, e.Mode & LEffectModeMask,
                        static_cast<uint32_t>(e.Level));
  }
}

}  // namespace

void drawLightEffectPictures(const PostEntries& post, XView& view) {
  for (const DeepEntry& entry : post) {
    if (entry.Type != kEntryLight && entry.Type != kEntryEffectVertex) continue;
    const EffectPoint p = pointOf(entry);
    if (p.effect == nullptr) continue;
    const float scale = XELK_CameraDist / p.depth * p.factor;
    for (const LEffectElement* e = p.effect->Elements; e != nullptr; e = e->Next) {
      if (e->Map != nullptr) drawElement(*e, p, scale, view);
    }
  }
}

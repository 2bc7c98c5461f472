#include "pipeline/light_effect_pictures.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "numeric/fixed_point.h"
#include "pipeline/deep_entry_type.h"
#include "pipeline/row_bands.h"
#include "scene/render_state.h"
#include "xelk/clut8_map_scale.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/light_effect.h"
#include "xelk/lut.h"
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

// The element's picture for the point, unless it has no pixel or lies wholly outside the view.
std::optional<PlacedPicture> place(const LEffectElement& e, const EffectPoint& p, float scale,
                                   const XView& view) {
  const Map& map = *e.Map;
  const float q = scale * static_cast<float>(e.Size) / 65536.0f;
  const int32_t w = truncToInt32(static_cast<float>(map.Width) * q);
  const int32_t h = truncToInt32(static_cast<float>(map.Height) * q);
  if (w <= 0 || h <= 0) return std::nullopt;
  const int32_t x0 = pictureStart(p.screenX, XELK_ChunkyWidth2, e.AxisPos, w);
  const int32_t y0 = pictureStart(p.screenY, XELK_ChunkyHeight2, e.AxisPos, h);
  if (x0 >= static_cast<int64_t>(view.Width) || int64_t{x0} + w <= 0 ||
      y0 >= static_cast<int64_t>(view.Height) || int64_t{y0} + h <= 0) {
    return std::nullopt;
  }
  return PlacedPicture{&e, x0, y0, w, h};
}

}  // namespace

LightEffectPictures::LightEffectPictures(const PostEntries& post, XView& view) : view_(view) {
  for (const DeepEntry& entry : post) {
    if (entry.Type != kEntryLight && entry.Type != kEntryEffectVertex) continue;
    const EffectPoint p = pointOf(entry);
    if (p.effect == nullptr) continue;
    const float scale = XELK_CameraDist / p.depth * p.factor;
    for (const LEffectElement* e = p.effect->Elements; e != nullptr; e = e->Next) {
      if (e->Map == nullptr) continue;
      // In CLUT8 an element without a table (blend mode 3, or loaded without a palette) draws
      // nothing.
      if (XELK_RenderColorModel == XELK_CLUT8 && (e->LUT == nullptr || e->LUT->Table == nullptr)) {
        continue;
      }
      if (const std::optional<PlacedPicture> picture = place(*e, p, scale, view)) {
        pictures_.push_back(*picture);
      }
    }
  }
  if (pictures_.empty()) return;
  const auto height = static_cast<int32_t>(view.Height);
  inRows_ = std::all_of(pictures_.begin(), pictures_.end(), [&](const PlacedPicture& picture) {
    return int64_t{picture.y0} - height >= INT32_MIN;
  });
  int64_t top = height, bottom = 0;
  for (const PlacedPicture& picture : pictures_) {
    top = std::min<int64_t>(top, picture.y0);
    bottom = std::max(bottom, int64_t{picture.y0} + picture.h);
  }
  first_ = static_cast<int32_t>(std::max<int64_t>(top, 0));
  end_ = static_cast<int32_t>(std::min<int64_t>(bottom, height));
}

// A picture's rows within first .. end - 1 take the texels they take in the whole view, as the
// scaled rectangle steps its source from the picture's top row.
void LightEffectPictures::rows(int32_t first, int32_t end) const {
  first = std::max(first, first_), end = std::min(end, end_);
  if (first >= end) return;
  XView rows = view_;
  const size_t skipped = size_t{view_.Width} * static_cast<size_t>(first) * view_.PixelSize;
  rows.Chunky = view_.Chunky != nullptr ? static_cast<uint8_t*>(view_.Chunky) + skipped : nullptr;
  rows.Buffer2 =
      view_.Buffer2 != nullptr ? static_cast<uint8_t*>(view_.Buffer2) + skipped : nullptr;
  rows.Height = static_cast<uint32_t>(end - first);
  for (const PlacedPicture& picture : pictures_) {
    if (picture.y0 >= end || int64_t{picture.y0} + picture.h <= first) continue;
    const LEffectElement& e = *picture.element;
    if (XELK_RenderColorModel == XELK_CLUT8) {
      XELK_MapScaleRect(&rows, picture.x0, picture.y0 - first, e.Map, picture.w, picture.h, e.LUT);
    } else {
      XELK_MapScaleRect15(&rows, picture.x0, picture.y0 - first, e.Map, picture.w, picture.h,
                          e.Mode & LEffectModeMask, static_cast<uint32_t>(e.Level));
    }
  }
}

int64_t LightEffectPictures::pixelsIn(int32_t y) const {
  const int64_t width = view_.Width;
  int64_t pixels = 0;
  for (const PlacedPicture& picture : pictures_) {
    if (y < picture.y0 || y >= int64_t{picture.y0} + picture.h) continue;
    pixels += std::min<int64_t>(int64_t{picture.x0} + picture.w, width) -
              std::max<int64_t>(picture.x0, 0);
  }
  return pixels;
}

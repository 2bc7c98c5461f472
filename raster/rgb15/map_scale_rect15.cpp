// XELK_MapScaleRect15: a map stretched over a rectangle of a 15-bit view with nearest-texel
// sampling, each texel scaled by a level and added to the pixel beneath, every channel
// saturating at 31.
#include <cstdint>
#include <optional>

#include "raster/core/scaled_blit.h"
#include "xelk/map.h"
#include "xelk/rgb15_map_scale.h"
#include "xelk/xview.h"

namespace {

// One channel (its mask in place) of texel × k / 1024 added to the pixel's: any bit above the
// channel saturates it. The product is taken in 64 bits, so no level wraps it round.
uint32_t addChannel(uint32_t texel, uint32_t pixel, uint64_t k, uint32_t mask) {
  const uint64_t sum = (((texel & mask) * k) >> 10) + (pixel & mask);
  return (sum & ~uint64_t{mask} & ~uint64_t{mask - 1}) != 0 ? mask : static_cast<uint32_t>(sum) & mask;
}

}  // namespace

void XELK_MapScaleRect15(XView* view, int32_t x, int32_t y, Map* map, int32_t width,
                         int32_t height, uint32_t /*mode: not read*/, uint32_t level) {
  const std::optional<ScaledRect> rect =
      placeScaledRect(view->Width, view->Height, x, y, map, width, height);
  if (!rect) return;
  auto* const buffer =
      static_cast<uint16_t*>((view->Flags & XViewBlend) != 0 ? view->Buffer2 : view->Chunky);
  const uint64_t k = level >> 6;
  blitScaled(*rect, buffer, view->Width, static_cast<const uint16_t*>(map->Pixels), map->Width,
             [k](uint16_t texel, uint16_t under) {
               // A black texel adds nothing to any channel (flare maps are mostly black).
               if (texel == 0) return static_cast<uint16_t>(under & 0x7FFFu);
               return static_cast<uint16_t>(addChannel(texel, under, k, 0x7C00u) +
                                            addChannel(texel, under, k, 0x03E0u) +
                                            addChannel(texel, under, k, 0x001Fu));
             });
}

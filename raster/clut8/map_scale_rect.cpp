// XELK_MapScaleRect: a map stretched over a rectangle of an 8-bit view with nearest-texel
// sampling, each texel blended with the pen beneath through a 256 × 256 table.
#include <cstdint>
#include <optional>

#include "raster/core/scaled_blit.h"
#include "xelk/clut8_map_scale.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/xview.h"

void XELK_MapScaleRect(XView* view, int32_t x, int32_t y, Map* map, int32_t width, int32_t height,
                       LUT* lut) {
  const std::optional<ScaledRect> rect =
      placeScaledRect(view->Width, view->Height, x, y, map, width, height);
  if (!rect) return;
  auto* const buffer =
      static_cast<uint8_t*>((view->Flags & XViewBlend) != 0 ? view->Buffer2 : view->Chunky);
  const uint8_t* const table = lut->Table;
  blitScaled(*rect, buffer, view->Width, static_cast<const uint8_t*>(map->Pixels), map->Width,
             [table](uint8_t texel, uint8_t under) {
               return table[(uint32_t{texel} << 8) | under];
             });
}

// The tables a CLUT8 member reads, gathered from the face's owner and the render state once per
// face. A member whose map or table is missing, or whose texture or bump map is not the
// 256 × 256 its index arithmetic wraps in, draws nothing rather than read outside it.
#pragma once

#include "raster/clut8/clut8_stages.h"
#include "raster/core/map_shape.h"
#include "scene/render_state.h"
#include "shading/module_tables.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/map.h"

template <class M>
bool gatherClut8Tables(const ObjectEntity& owner, Clut8Tables& t) {
  t.pen = owner.ColorPen & 0xFFu;
  if constexpr (M::kTxt) {
    if (!is256Map(owner.TxtMap)) return false;
    t.texels = static_cast<const uint8_t*>(owner.TxtMap->Pixels);
  }
  if constexpr (M::kBmp) {
    if (!is256Map(owner.BmpMap) || owner.BmpMap->Bump == nullptr) return false;
    t.bump = owner.BmpMap->Bump;
  }
  if constexpr (M::kEnv) {
    if ((t.env = owner.EnvTexels) == nullptr) return false;
  }
  if constexpr (M::kTxt && M::kEnv) {
    if ((t.shine = XELK_ShineLUT) == nullptr) return false;
  }
  if constexpr (M::kGur) {
    if (XELK_GouraudShadeLUT == nullptr || (t.shade = XELK_GouraudShadeLUT->Table) == nullptr) {
      return false;
    }
  }
  if constexpr (M::kTrn) {
    if ((t.trans = owner.TransTable) == nullptr) return false;
  }
  if constexpr (M::kFog) {
    t.fogLevels = XELK_FogIndexTable;
    t.fog = XELK_FogLUTdata;
    if (t.fogLevels == nullptr || t.fog == nullptr) return false;
  }
  return true;
}

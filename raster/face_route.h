// How XELK_RenderFace2 draws a face outside the shadow passes: which entry point or table the
// colour model and the owner's surface flags call for. Glow is tested before volume; the CLUT8
// model has no volume route, and an unknown model draws nothing.
#pragma once

#include <cstdint>

#include "xelk/color_model.h"
#include "xelk/entity.h"

enum class FaceRoute : uint8_t {
  None,
  CLUT8Glow,
  RGB15Glow,
  RGB15Volume,
  CLUT8Table,
  RGB15Table,
};

constexpr FaceRoute surfaceRoute(uint32_t model, uint32_t surfaceFlags) {
  const bool glow = (surfaceFlags & SFGlow) != 0;
  switch (model) {
    case XELK_CLUT8: return glow ? FaceRoute::CLUT8Glow : FaceRoute::CLUT8Table;
    case XELK_RGB15:
      if (glow) return FaceRoute::RGB15Glow;
      return (surfaceFlags & SFVolume) ? FaceRoute::RGB15Volume : FaceRoute::RGB15Table;
    default: return FaceRoute::None;
  }
}

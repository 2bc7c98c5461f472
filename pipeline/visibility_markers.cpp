#include "pipeline/visibility_markers.h"

#include "numeric/fixed_point.h"
#include "scene/render_state.h"
#include "xelk/color_model.h"

namespace {

constexpr uint8_t kMarker8 = 253;
constexpr uint16_t kMarker16 = 0xFD00;

}  // namespace

size_t chunkyIndex(float screenX, float screenY) {
  return static_cast<size_t>(truncToInt32(screenY)) * static_cast<size_t>(XELK_ChunkyWidth) +
         static_cast<size_t>(truncToInt32(screenX));
}

uint32_t markPoint(size_t index) {
  if (XELK_RenderColorModel == XELK_CLUT8) {
    const uint32_t saved = XELK_Chunky8[index];
    XELK_Chunky8[index] = kMarker8;
    return saved;
  }
  const uint32_t saved = XELK_Chunky16[index];
  XELK_Chunky16[index] = kMarker16;
  return saved;
}

void remarkPoint(size_t index) {
  if (XELK_RenderColorModel == XELK_CLUT8) {
    XELK_Chunky8[index] = kMarker8;
  } else {
    XELK_Chunky16[index] = kMarker16;
  }
}

bool unmarkIfVisible(size_t index, uint32_t saved) {
  if (XELK_RenderColorModel == XELK_CLUT8) {
    if (XELK_Chunky8[index] != kMarker8) return false;
    XELK_Chunky8[index] = static_cast<uint8_t>(saved);
    return true;
  }
  if (XELK_Chunky16[index] != kMarker16) return false;
  XELK_Chunky16[index] = static_cast<uint16_t>(saved);
  return true;
}

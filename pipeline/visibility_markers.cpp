/*
 * Marks light-effect points in the chunky buffer and later tests whether the marks survived. A
 * mark is written at once, or handed to the face list named by keptMarks, whose bands then call
 * markPointNow in pass order. unmarkIfVisible reads the buffer itself, so the bands must have
 * drawn their marks first.
 */
#include "pipeline/visibility_markers.h"

#include "numeric/fixed_point.h"
#include "pipeline/banded_pass.h"
#include "scene/render_state.h"
#include "xelk/color_model.h"

namespace {

constexpr uint8_t kMarker8 = 253;
constexpr uint16_t kMarker16 = 0xFD00;

}  // namespace

size_t chunkyIndex(float screenX, float screenY) {
  // With a width of 320, the position (10.7, 2.3) gives 2 * 320 + 10 = 650.
  return static_cast<size_t>(truncToInt32(screenY)) * static_cast<size_t>(XELK_ChunkyWidth) +
         static_cast<size_t>(truncToInt32(screenX));
}

template <class Saved>
void markPointNow(size_t index, Saved* saved) {
  if (XELK_RenderColorModel == XELK_CLUT8) {
    if (saved != nullptr) *saved = XELK_Chunky8[index];
    XELK_Chunky8[index] = kMarker8;
  } else {
    if (saved != nullptr) *saved = static_cast<Saved>(XELK_Chunky16[index]);
    XELK_Chunky16[index] = kMarker16;
  }
}

// The template's body is visible only here, so other sources link against these two instances.
template void markPointNow(size_t, uint16_t*);
template void markPointNow(size_t, uint32_t*);

namespace {

template <class Saved>
void markOrKeep(size_t index, Saved* saved) {
  if (keptMarks.list == nullptr) return markPointNow(index, saved);
  // The address of the caller's variable is kept, so it must stay valid until the band has drawn
  // the mark.
  PointMark mark{index};
  if constexpr (sizeof(Saved) == sizeof(uint16_t)) {
    mark.saved16 = saved;
  } else {
    mark.saved32 = saved;
  }
  keptMarks.list->addMark(keptMarks.part, keptMarks.words,
                          index / static_cast<size_t>(XELK_ChunkyWidth), mark);
}

}  // namespace

void markPoint(size_t index, uint16_t& saved) { markOrKeep(index, &saved); }
void markPoint(size_t index, uint32_t& saved) { markOrKeep(index, &saved); }
void remarkPoint(size_t index) { markOrKeep(index, static_cast<uint16_t*>(nullptr)); }

bool mayBeGlowMarker(uint32_t saved) {
  // In CLUT8 only 254 and 255 pass; 253 itself does not.
  return saved > (XELK_RenderColorModel == XELK_CLUT8 ? kMarker8 : kMarker16);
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

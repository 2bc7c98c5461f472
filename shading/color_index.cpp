// The pens of an object's surface colour and of a scene's background colour.
#include "xelk/entity.h"
#include "xelk/palette.h"
#include "xelk/scene.h"

namespace {
uint32_t penOf(const Palette* palette, uint32_t color) {
  return XELK_FastFitBestPen(palette, static_cast<int32_t>((color >> 16) & 0xFF),
                             static_cast<int32_t>((color >> 8) & 0xFF),
                             static_cast<int32_t>(color & 0xFF));
}
}  // namespace

void XELK_UpdateObjectColorIndex(ObjectEntity* entity, const Palette* palette) {
  entity->ColorPen = penOf(palette, entity->Color);
}

void XELK_UpdateBackColorIndex(Scene* scene, const Palette* palette) {
  scene->BackPen = penOf(palette, scene->BackColor);
}

#include "xelk/lights.h"
#include "xelk/lut.h"
#include "xelk/scene.h"
#include "xelk/tags.h"

uint32_t XELK_AllocGouraudShadeLUT(Scene* scene, Palette* palette) {
  if (scene == nullptr) return 0;
  if (scene->GouraudShadeLUT != nullptr) return 1;
  // No scene tag: the table stays out of the scene's LUT list and is freed on its own.
  const TagItem tags[] = {{XELKT_LUTType, LUTShade},
                          {XELKT_LUTPalette, reinterpret_cast<uintptr_t>(palette)},
                          {TAG_DONE, 0}};
  scene->GouraudShadeLUT = XELK_AllocLUTA(tags);
  return scene->GouraudShadeLUT != nullptr ? 1 : 0;
}

void XELK_FreeGouraudShadeLUT(Scene* scene) {
  if (scene == nullptr || scene->GouraudShadeLUT == nullptr) return;
  const TagItem none[] = {{TAG_DONE, 0}};
  XELK_FreeLUTA(scene->GouraudShadeLUT, none);
  scene->GouraudShadeLUT = nullptr;
}

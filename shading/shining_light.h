// Which entities light a frame: lights switched on (bit 0 of LightFlags) with an intensity.
#pragma once

#include "xelk/entity.h"

inline bool isShiningLight(const Entity& entity) {
  if (entity.Kind != XELK_KindLight) return false;
  const auto& light = static_cast<const LightEntity&>(entity);
  return (light.LightFlags & 0x1) != 0 && light.Intensity != 0.0f;
}

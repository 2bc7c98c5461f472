// The values of a key's kind, which follow its common part.
#pragma once

#include <cstddef>

#include "xelk/keyframe.h"

// Steps over one whole Keyframe, so the key must have been allocated with its kind's larger size.
inline float* keyValues(Keyframe* key) { return reinterpret_cast<float*>(key + 1); }
inline const float* keyValues(const Keyframe* key) { return reinterpret_cast<const float*>(key + 1); }

// These keep keyValues valid: padding or a field ahead of the values would shift what it reads.
static_assert(offsetof(EntityKeyframe, Position) == sizeof(Keyframe));
static_assert(offsetof(MorphKeyframe, Form) == sizeof(Keyframe));
static_assert(offsetof(IntensityKeyframe, Intensity) == sizeof(Keyframe));
static_assert(offsetof(FOVKeyframe, FieldOfView) == sizeof(Keyframe));
static_assert(offsetof(GlowKeyframe, Glow) == sizeof(Keyframe));

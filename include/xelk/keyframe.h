// Keyframes: the common part of every key, the records of the key kinds, and the head of a track
// embedded in its owner.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct MorphForm MorphForm;

typedef struct Keyframe Keyframe;
struct Keyframe {
  Keyframe* Prev;
  Keyframe* Next;
  uint32_t Frame;  // compared unsigned
  float Tension;
  float Continuity;
  float Bias;
  uint32_t Flags;
  // The values of the key's kind follow.
};

// Keyframe Flags. The interpolation bits belong to the key that ends a segment: they say how the
// value travels into it from the key before.
enum XELK_ENUM_TYPE(uint32_t) {
  KFInterpolate = 0x00000001,  // move towards this key; clear: hold the previous value, then jump
  KFSpline = 0x00000002,       // the move follows the Kochanek–Bartels spline; clear: linear
  KFHidden = 0x00010000,       // motion keys: the entity is hidden from this key until the next
};

typedef struct KeyframeTrack KeyframeTrack;
struct KeyframeTrack {
  Keyframe* First;
  Keyframe* Last;
};

// The key kinds: the common part, then the kind's values.
typedef struct EntityKeyframe EntityKeyframe;
struct EntityKeyframe {  // an entity's motion
  Keyframe Key;
  float Position[3];
  float Rotation[3];
  float Scale[3];
};

typedef struct MorphKeyframe MorphKeyframe;
struct MorphKeyframe {  // a morph object's shape
  Keyframe Key;
  MorphForm* Form;
};

typedef struct IntensityKeyframe IntensityKeyframe;
struct IntensityKeyframe {  // a light's intensity
  Keyframe Key;
  float Intensity;
};

typedef struct FOVKeyframe FOVKeyframe;
struct FOVKeyframe {  // the camera's field of view
  Keyframe Key;
  float FieldOfView;
};

typedef struct GlowKeyframe GlowKeyframe;
struct GlowKeyframe {  // an object's two glow values
  Keyframe Key;
  float Glow[2];
};

XELK_END_C_DECLS

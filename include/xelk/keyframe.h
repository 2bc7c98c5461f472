// Keyframes: the common part of every key, and the head of a track embedded in its owner.
#pragma once

#include <cstdint>

struct Keyframe {
  Keyframe* Prev;
  Keyframe* Next;
  uint32_t Frame;
  float Tension;
  float Continuity;
  float Bias;
  uint32_t Flags;
  // The values of the key's kind follow.
};

struct KeyframeTrack {
  Keyframe* First;
  Keyframe* Last;
};

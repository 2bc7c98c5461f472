// How the values of a segment, from a start key S to the key N after it, are made at a fraction
// t: S's held, N's taken, a line, or the Kochanek–Bartels spline through the key P before S and
// the key Q after N. Single precision throughout.
#pragma once

#include "xelk/keyframe.h"

enum class BlendMode { Start, End, Linear, Spline };

// Decided by N's flags; S's values where there is no N.
inline BlendMode blendMode(const Keyframe* start, float t) {
  const Keyframe* end = start->Next;
  if (t <= 0.0f || end == nullptr || !(end->Flags & KFInterpolate)) return BlendMode::Start;
  if (t >= 1.0f) return BlendMode::End;
  return (end->Flags & KFSpline) ? BlendMode::Spline : BlendMode::Linear;
}

inline float linearValue(float a, float b, float t) { return a + (b - a) * t; }

// The Hermite basis at t and the tangent weights of S and N, for the segment S → N. P and Q
// stand for the keys before and after it, or are null where the values there are not to be used.
struct SplineWeights {
  float h01, h10, h11;
  float a1, a2;  // S's: outgoing tangent
  float b1, b2;  // N's: incoming tangent
  float s0, s1;  // the frame spans that adapt the tangents to uneven key spacing
  bool hasBefore, hasAfter;

  // p and q are read only where P and Q are used.
  float value(float p, float a, float b, float q) const {
    const float d = b - a;
    const float m0 = hasBefore ? s0 * (a1 * (a - p) + a2 * d) : 0.5f * (a1 + a2) * d;
    const float m1 = hasAfter ? s1 * (b1 * d + b2 * (q - b)) : 0.5f * (b1 + b2) * d;
    return a + d * h01 + m0 * h10 + m1 * h11;
  }
};

inline SplineWeights splineWeights(const Keyframe* start, const Keyframe* before,
                                   const Keyframe* after, float t) {
  const Keyframe* end = start->Next;
  SplineWeights w{};
  const float t2 = t * t;
  const float t3 = t2 * t;
  w.h01 = 3.0f * t2 - 2.0f * t3;
  w.h10 = t3 - 2.0f * t2 + t;
  w.h11 = t3 - t2;
  w.a1 = (1.0f - start->Tension) * (1.0f + start->Continuity) * (1.0f + start->Bias);
  w.a2 = (1.0f - start->Tension) * (1.0f - start->Continuity) * (1.0f - start->Bias);
  w.b1 = (1.0f - end->Tension) * (1.0f - end->Continuity) * (1.0f + end->Bias);
  w.b2 = (1.0f - end->Tension) * (1.0f + end->Continuity) * (1.0f - end->Bias);
  const auto span = [](const Keyframe* from, const Keyframe* to) {
    return static_cast<float>(to->Frame - from->Frame);
  };
  const float segment = span(start, end);
  w.hasBefore = before != nullptr;
  w.hasAfter = after != nullptr;
  if (w.hasBefore) w.s0 = segment / span(before, end);
  if (w.hasAfter) w.s1 = segment / span(start, after);
  return w;
}

// Evaluating a track at a frame: the segment that holds the frame, then the values along it.
#include "anim/keyframe_values.h"
#include "anim/segment_blend.h"
#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"

namespace {

Keyframe* segmentStart(KeyframeTrack* track, uint32_t frame, float& fraction) {
  fraction = 0.0f;
  if (track == nullptr) return nullptr;
  Keyframe* later = track->First;
  while (later != nullptr && later->Frame <= frame) later = later->Next;
  // At or after the last key's frame, that key holds with fraction 0; an empty track gives null
  // here.
  if (later == nullptr) return track->Last;
  // Before the first key, its values hold too, again with fraction 0.
  if (later == track->First) return later;
  Keyframe* start = later->Prev;
  // Here start->Frame <= frame < later->Frame, so neither difference wraps and the divisor is not
  // zero. Keys at 10 and 30 with frame 15 give 5 / 20 = 0.25.
  fraction = static_cast<float>(frame - start->Frame) / static_cast<float>(later->Frame - start->Frame);
  return start;
}

}  // namespace

Keyframe* XELK_SetFrame(KeyframeTrack* track, uint32_t frame, float* fraction) {
  float t;
  Keyframe* start = segmentStart(track, frame, t);
  if (fraction != nullptr) *fraction = t;
  return start;
}

// The key's kind must carry at least count floats, and out must have room for them.
void XELK_SetFrameValueFLOAT(Keyframe* start, float* out, uint32_t count, float fraction) {
  if (start == nullptr) return;
  const float* a = keyValues(start);
  switch (blendMode(start, fraction)) {
    case BlendMode::Start:
      for (uint32_t i = 0; i < count; ++i) out[i] = a[i];
      return;
    // Any mode but Start implies that start->Next exists, so it is used unchecked from here on.
    case BlendMode::End: {
      const float* b = keyValues(start->Next);
      for (uint32_t i = 0; i < count; ++i) out[i] = b[i];
      return;
    }
    case BlendMode::Linear: {
      const float* b = keyValues(start->Next);
      for (uint32_t i = 0; i < count; ++i) out[i] = linearValue(a[i], b[i], fraction);
      return;
    }
    case BlendMode::Spline: {
      // Either may be null at the ends of the track; the weights then build that tangent from the
      // segment alone.
      const Keyframe* before = start->Prev;
      const Keyframe* after = start->Next->Next;
      const SplineWeights weights = splineWeights(start, before, after, fraction);
      const float* b = keyValues(start->Next);
      for (uint32_t i = 0; i < count; ++i) {
        // The zero is only a filler, which value() ignores when there is no key before.
        const float p = before != nullptr ? keyValues(before)[i] : 0.0f;
        const float q = after != nullptr ? keyValues(after)[i] : 0.0f;
        out[i] = weights.value(p, a[i], b[i], q);
      }
      return;
    }
  }
}

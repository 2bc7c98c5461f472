// Tracks of float keys made through the engine's own key operations, for the animation tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"
#include "xelk/memory.h"

namespace xelk::test {

// Builds keyframe tracks from short lists of specs and frees them through the engine's own create
// and delete calls. A key is one block, the Keyframe header with its floats directly behind it.
// FloatTrack passes its track to each creation and on destruction deletes from the front until the
// track is empty.
struct KeySpec {
  uint32_t frame;
  std::vector<float> values;
  uint32_t flags = 0;
  float tension = 0.0f, continuity = 0.0f, bias = 0.0f;
};

inline uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

inline float* valuesOf(Keyframe* key) { return reinterpret_cast<float*>(key + 1); }

// A key of `count` float values, linked into `track` (or into none).
inline Keyframe* newFloatKey(KeyframeTrack* track, const KeySpec& spec) {
  // The size has to cover header and values: three floats ask for sizeof(Keyframe) + 12 bytes.
  const TagItem tags[] = {
      {XELKT_KFSize, uint32_t(sizeof(Keyframe) + spec.values.size() * sizeof(float))},
      {XELKT_KFFrame, spec.frame},
      {XELKT_KFTrack, word(track)},
      {XELKT_KFFlags, spec.flags},
      {TAG_DONE, 0}};
  Keyframe* key = XELK_NewKeyframeA(tags);
  key->Tension = spec.tension;
  key->Continuity = spec.continuity;
  key->Bias = spec.bias;
  for (size_t i = 0; i < spec.values.size(); ++i) valuesOf(key)[i] = spec.values[i];
  return key;
}

// A track owning its keys.
struct FloatTrack {
  KeyframeTrack track{};

  FloatTrack(std::initializer_list<KeySpec> keys) {
    for (const KeySpec& spec : keys) newFloatKey(&track, spec);
  }
  ~FloatTrack() {
    // Ends only because each deletion, told the track by its tag, moves First on.
    while (Keyframe* key = track.First) {
      const TagItem from[] = {{XELKT_KFFromTrack, word(&track)}, {TAG_DONE, 0}};
      XELK_DeleteKeyframeA(key, from);
    }
  }
  // A copy would share First, and both destructors would delete the same keys.
  FloatTrack(const FloatTrack&) = delete;
  FloatTrack& operator=(const FloatTrack&) = delete;

  // Counts from 0; the position just past the last key gives null.
  Keyframe* at(int position) const {
    Keyframe* key = track.First;
    while (position-- > 0) key = key->Next;
    return key;
  }
  std::vector<Keyframe*> keys() const {
    std::vector<Keyframe*> list;
    for (Keyframe* key = track.First; key != nullptr; key = key->Next) list.push_back(key);
    return list;
  }
};

}  // namespace xelk::test

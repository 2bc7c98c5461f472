// Linking keys into a track in frame order, unlinking them, and looking keys up by frame. Tracks
// are short: every operation walks from First.
#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"

// Returns the key's position counted from 0. The key must not be linked in another track, because
// its links are overwritten here.
int32_t XELK_AddKeyframe(KeyframeTrack* track, Keyframe* key) {
  if (track == nullptr || key == nullptr) return -1;
  int32_t position = 0;
  Keyframe* later = track->First;
  // Passing equal frames puts a new key behind those already there: with keys at 0, 10 and 20,
  // another at 10 lands at position 2.
  while (later != nullptr && later->Frame <= key->Frame) {
    later = later->Next;
    ++position;
  }
  key->Next = later;
  // Read before later->Prev is redirected to the new key below.
  key->Prev = later != nullptr ? later->Prev : track->Last;
  (key->Prev != nullptr ? key->Prev->Next : track->First) = key;
  (later != nullptr ? later->Prev : track->Last) = key;
  return position;
}

int32_t XELK_RemoveKeyframe(KeyframeTrack* track, Keyframe* key) {
  if (track == nullptr || key == nullptr) return -1;
  int32_t position = 0;
  Keyframe* found = track->First;
  // Matches the key itself, not its frame, so no links change unless this track really holds it.
  while (found != nullptr && found != key) {
    found = found->Next;
    ++position;
  }
  if (found == nullptr) return -1;
  (key->Prev != nullptr ? key->Prev->Next : track->First) = key->Next;
  (key->Next != nullptr ? key->Next->Prev : track->Last) = key->Prev;
  // With its links cleared, a removed key counts as having no neighbours, so XELK_DeleteKeyframeA
  // can free it without a track.
  key->Prev = nullptr;
  key->Next = nullptr;
  return position;
}

Keyframe* XELK_GetNextKeyframe(KeyframeTrack* track, uint32_t frame) {
  if (track == nullptr) return nullptr;
  for (Keyframe* key = track->First; key != nullptr; key = key->Next) {
    if (key->Frame > frame) return key;
  }
  // Past the end the last key answers, so null means a null or empty track.
  return track->Last;
}

Keyframe* XELK_GetPreviousKeyframe(KeyframeTrack* track, uint32_t frame) {
  if (track == nullptr) return nullptr;
  // Starting from First makes it the answer when no key lies before the frame: with keys at 0 and
  // 10, frame 10 gives key 0, and so does frame 0.
  Keyframe* previous = track->First;
  for (Keyframe* key = track->First; key != nullptr && key->Frame < frame; key = key->Next) {
    previous = key;
  }
  return previous;
}

Keyframe* XELK_GetCurrentKeyframe(KeyframeTrack* track, uint32_t frame) {
  if (track == nullptr) return nullptr;
  // A one-key track answers its key whatever the frame.
  if (track->First != nullptr && track->First == track->Last) return track->First;
  Keyframe* key = track->First;
  while (key != nullptr && key->Frame < frame) key = key->Next;
  // Of several keys at the frame, the first is returned.
  return key != nullptr && key->Frame == frame ? key : nullptr;
}

Keyframe* XELK_GetFirstKeyframe(KeyframeTrack* track) {
  return track != nullptr ? track->First : nullptr;
}

Keyframe* XELK_GetLastKeyframe(KeyframeTrack* track) {
  return track != nullptr ? track->Last : nullptr;
}

// Keyframe tracks: making and deleting keys, linking them into a track in frame order, looking
// keys up by frame, and evaluating a track at a frame.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/keyframe.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_KFSize = 0x803D1000,         // bytes of a new key (default: the common part); the rest zeroed
  XELKT_KFFrame = 0x803D1001,        // frame of the key, default 0
  XELKT_KFTrack = 0x803D1002,        // track to search for the frame and insert into
  XELKT_KFFromTrack = 0x803D1003,    // XELK_DeleteKeyframeA: the track to unlink the key from
  XELKT_KFFlags = 0x803D1004,        // the whole Flags word
  XELKT_KFInterpolate = 0x803D1005,  // boolean: set or clear KFInterpolate
  XELKT_KFSpline = 0x803D1006,       // boolean: set or clear KFSpline
};

// A new zeroed key at the frame, inserted into the track when one is given; when the track
// already holds a key at exactly that frame, that key is reused. The flag tags apply in the order
// Flags, Interpolate, Spline. Null when the allocation fails.
Keyframe* XELK_NewKeyframeA(const TagItem* tags);
// Frees the key and answers its former position in XELKT_KFFromTrack, or -1 (without the tag,
// or when the key is not in that track). A key that is not in the named track (or any key,
// without the tag) but still linked between two keys is unlinked from them first; a first or
// last key of a longer track is refused instead (-1, not freed), since the head of its track
// is not known and would be left pointing at freed memory. A null key gives -1.
int32_t XELK_DeleteKeyframeA(Keyframe* key, const TagItem* tags);

// Positions count keys from First, from 0. A key goes after every key of a frame not greater
// than its own. -1 for a null track or key.
int32_t XELK_AddKeyframe(KeyframeTrack* track, Keyframe* key);
// Unlinks the key (its Prev and Next become null) and answers its former position; -1 when
// either is null or the key is not in the track, which then stays as it was.
int32_t XELK_RemoveKeyframe(KeyframeTrack* track, Keyframe* key);

// Look-ups; null for a null or empty track, the only key of a one-key track whatever the frame.
Keyframe* XELK_GetNextKeyframe(KeyframeTrack* track, uint32_t frame);      // first later key, else Last
Keyframe* XELK_GetPreviousKeyframe(KeyframeTrack* track, uint32_t frame);  // last earlier key, else First
Keyframe* XELK_GetCurrentKeyframe(KeyframeTrack* track, uint32_t frame);   // first key at the frame, or null
Keyframe* XELK_GetFirstKeyframe(KeyframeTrack* track);
Keyframe* XELK_GetLastKeyframe(KeyframeTrack* track);

// The key that starts the segment holding the frame, and in *fraction the way from it to the
// next key, in [0, 1): 0 before the first key, at or after the last, and exactly on a key.
// Null (fraction 0) for a null or empty track. The fraction is always written.
Keyframe* XELK_SetFrame(KeyframeTrack* track, uint32_t frame, float* fraction);
// Writes `count` floats interpolated between the values of `start` and of the key after it, as
// the later key's flags ask: held, linear, or on the Kochanek–Bartels spline through the keys
// around them. Nothing for a null key.
void XELK_SetFrameValueFLOAT(Keyframe* start, float* out, uint32_t count, float fraction);

XELK_END_C_DECLS

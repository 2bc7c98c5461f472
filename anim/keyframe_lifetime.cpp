// Making keys (or reusing the track's key at the frame) and deleting them.
#include "platform/boolean_tag.h"
#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"
#include "xelk/memory.h"

namespace {

Keyframe* keyAtFrame(const KeyframeTrack* track, uint32_t frame) {
  for (Keyframe* key = track->First; key != nullptr; key = key->Next) {
    if (key->Frame == frame) return key;
  }
  return nullptr;
}

void applyFlagTags(Keyframe* key, const TagItem* tags) {
  if (const TagItem* flags = FindTagItem(XELKT_KFFlags, tags)) {
    key->Flags = static_cast<uint32_t>(flags->ti_Data);
  }
  const struct {
    uint32_t tag;
    uint32_t bit;
  } bits[] = {{XELKT_KFInterpolate, KFInterpolate}, {XELKT_KFSpline, KFSpline}};
  for (const auto& [tag, bit] : bits) {
    if (FindTagItem(tag, tags) == nullptr) continue;
    if (booleanTag(tag, tags)) {
      key->Flags |= bit;
    } else {
      key->Flags &= ~bit;
    }
  }
}

}  // namespace

Keyframe* XELK_NewKeyframeA(const TagItem* tags) {
  const auto size = static_cast<uint32_t>(GetTagData(XELKT_KFSize, sizeof(Keyframe), tags));
  const auto frame = static_cast<uint32_t>(GetTagData(XELKT_KFFrame, 0, tags));
  auto* track = reinterpret_cast<KeyframeTrack*>(GetTagData(XELKT_KFTrack, 0, tags));

  Keyframe* key = track != nullptr ? keyAtFrame(track, frame) : nullptr;
  if (key == nullptr) {
    // The common part is always there, whatever size was asked for.
    key = static_cast<Keyframe*>(XELK_malloc(size > sizeof(Keyframe) ? size : sizeof(Keyframe)));
    if (key == nullptr) return nullptr;
    key->Frame = frame;
    XELK_AddKeyframe(track, key);
  }
  applyFlagTags(key, tags);
  return key;
}

// A key the named track does not hold (or any key, without the tag) may still be linked into a
// track whose head is not known: between two keys it is unlinked from them, which are all that
// point at it; a first or last key of a longer track is refused, since freeing it would leave the
// head pointing at freed memory. A key with no neighbours is freed.
int32_t XELK_DeleteKeyframeA(Keyframe* key, const TagItem* tags) {
  if (key == nullptr) return -1;
  auto* track = reinterpret_cast<KeyframeTrack*>(GetTagData(XELKT_KFFromTrack, 0, tags));
  const int32_t position = XELK_RemoveKeyframe(track, key);
  if (position < 0 && key->Prev != nullptr && key->Next != nullptr) {
    key->Prev->Next = key->Next;
    key->Next->Prev = key->Prev;
  } else if (position < 0 && (key->Prev != nullptr || key->Next != nullptr)) {
    return -1;
  }
  XELK_free(key);
  return position;
}

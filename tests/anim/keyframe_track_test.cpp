// Keyframe tracks: keys made, reused, linked in frame order, unlinked, deleted and looked up.
#include <gtest/gtest.h>

#include <vector>

#include "scene/heap_hook.h"
#include "tests/anim/track_fixture.h"
#include "tests/support/counting_heap.h"
#include "xelk/keyframe.h"
#include "xelk/keyframe_ops.h"

namespace {

using xelk::test::FloatTrack;
using xelk::test::KeySpec;
using xelk::test::word;

// The frames from First along Next, after checking that Prev mirrors Next and Last ends the list.
std::vector<uint32_t> framesOf(const KeyframeTrack& track) {
  // A track with equal frames yields that frame once per key, so callers can compare duplicates
  // too. An empty track yields an empty vector.
  std::vector<uint32_t> frames;
  const Keyframe* previous = nullptr;
  for (const Keyframe* key = track.First; key != nullptr; key = key->Next) {
    EXPECT_EQ(key->Prev, previous) << "at frame " << key->Frame;
    frames.push_back(key->Frame);
    previous = key;
  }
  // After the walk this is the last key visited, or null if there was none, so an empty track must
  // have a null Last as well.
  EXPECT_EQ(track.Last, previous);
  return frames;
}

// With no track tag the key comes back unlinked, and it stays the caller's to link into a track or
// delete. One left over would fail the heap check in the fixture's TearDown.
Keyframe* lonelyKey(uint32_t frame) {
  const TagItem tags[] = {{XELKT_KFFrame, frame}, {TAG_DONE, 0}};
  return XELK_NewKeyframeA(tags);
}

class Keys : public ::testing::Test {
 protected:
  // Runs once the test body has returned, so the tracks local to it are already destroyed, while
  // the heap, a member of the fixture, still exists to be asked.
  void TearDown() override { EXPECT_TRUE(heap.everyBlockFreedOnce()); }
  CountingHeap heap;
};

TEST_F(Keys, LookUpsByFrame) {
  FloatTrack three{{10, {}}, {20, {}}, {30, {}}};
  FloatTrack one{{10, {}}};
  KeyframeTrack empty{};
  using LookUp = Keyframe* (*)(KeyframeTrack*, uint32_t);
  struct Case {
    const char* what;
    LookUp lookUp;
    KeyframeTrack* track;
    uint32_t frame;
    Keyframe* expected;
  };
  // With several keys, next is the first key strictly after the frame and previous the last one
  // strictly before it, each clamped to the end of the track: next at 30 is the key at 30 itself,
  // previous at 5 is the key at 10. Current wants an exact frame. A track of one key answers with
  // that key for all three.
  const Case cases[] = {
      {"next before the first", XELK_GetNextKeyframe, &three.track, 5, three.at(0)},
      {"next on a key is the one after", XELK_GetNextKeyframe, &three.track, 10, three.at(1)},
      {"next between keys", XELK_GetNextKeyframe, &three.track, 15, three.at(1)},
      {"next on the last is the last", XELK_GetNextKeyframe, &three.track, 30, three.at(2)},
      {"next after the last is the last", XELK_GetNextKeyframe, &three.track, 99, three.at(2)},
      {"previous before the first is the first", XELK_GetPreviousKeyframe, &three.track, 5, three.at(0)},
      {"previous on the second key is the first", XELK_GetPreviousKeyframe, &three.track, 20, three.at(0)},
      {"previous between keys", XELK_GetPreviousKeyframe, &three.track, 25, three.at(1)},
      {"previous after the last", XELK_GetPreviousKeyframe, &three.track, 99, three.at(2)},
      {"current on a key", XELK_GetCurrentKeyframe, &three.track, 20, three.at(1)},
      {"current between keys", XELK_GetCurrentKeyframe, &three.track, 15, nullptr},
      {"current after the last", XELK_GetCurrentKeyframe, &three.track, 31, nullptr},
      {"one key: next, whatever the frame", XELK_GetNextKeyframe, &one.track, 3, one.at(0)},
      {"one key: previous", XELK_GetPreviousKeyframe, &one.track, 50, one.at(0)},
      {"one key: current off its frame", XELK_GetCurrentKeyframe, &one.track, 50, one.at(0)},
      {"empty track", XELK_GetNextKeyframe, &empty, 0, nullptr},
      {"empty track, previous", XELK_GetPreviousKeyframe, &empty, 0, nullptr},
      {"empty track, current", XELK_GetCurrentKeyframe, &empty, 0, nullptr},
      {"null track", XELK_GetPreviousKeyframe, nullptr, 0, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lookUp(c.track, c.frame), c.expected) << c.what;
  EXPECT_EQ(XELK_GetFirstKeyframe(&three.track), three.at(0));
  EXPECT_EQ(XELK_GetLastKeyframe(&three.track), three.at(2));
  EXPECT_EQ(XELK_GetFirstKeyframe(nullptr), nullptr);
  EXPECT_EQ(XELK_GetLastKeyframe(&empty), nullptr);
}

TEST_F(Keys, AddKeepsFrameOrderAndEqualFramesInInsertionOrder) {
  FloatTrack track{{10, {}}, {20, {}}, {30, {}}};
  struct Case {
    uint32_t frame;
    int32_t position;
    std::vector<uint32_t> frames;
  };
  // The cases build on one another, since all add to the same track. Position is the zero-based
  // index the new key ends up at: once 5 is in, the old key at 20 has index 2, so the next key at
  // 20 gets 3 and the one after it 4.
  const Case cases[] = {
      {40, 3, {10, 20, 30, 40}},
      {5, 0, {5, 10, 20, 30, 40}},
      {20, 3, {5, 10, 20, 20, 30, 40}},  // after the key already at 20
      {20, 4, {5, 10, 20, 20, 20, 30, 40}},
  };
  // Kept by pointer, because the frame numbers alone cannot tell the three keys at 20 apart.
  std::vector<Keyframe*> added;
  for (const Case& c : cases) {
    Keyframe* key = lonelyKey(c.frame);
    added.push_back(key);
    EXPECT_EQ(XELK_AddKeyframe(&track.track, key), c.position) << c.frame;
    EXPECT_EQ(framesOf(track.track), c.frames) << c.frame;
  }
  // The keys at 20 stand in the order they came.
  EXPECT_EQ(track.at(3), added[2]);
  EXPECT_EQ(track.at(4), added[3]);
}

TEST_F(Keys, RemoveAnswersThePositionAndLeavesForeignKeysAlone) {
  FloatTrack track{{10, {}}, {20, {}}, {30, {}}};
  FloatTrack other{{10, {}}};
  Keyframe* later = lonelyKey(40);
  EXPECT_EQ(XELK_AddKeyframe(&track.track, later), 3);
  EXPECT_EQ(XELK_RemoveKeyframe(&track.track, later), 3);
  // Removing clears both links, so the key no longer refers to its old neighbours.
  EXPECT_EQ(later->Prev, nullptr);
  EXPECT_EQ(later->Next, nullptr);
  EXPECT_EQ(framesOf(track.track), (std::vector<uint32_t>{10, 20, 30}));

  Keyframe* first = track.at(0);
  EXPECT_EQ(XELK_RemoveKeyframe(&track.track, first), 0);
  EXPECT_EQ(framesOf(track.track), (std::vector<uint32_t>{20, 30}));
  // Indices have shifted now that the key at 10 is out: index 1 is the key at 30.
  Keyframe* last = track.at(1);
  EXPECT_EQ(XELK_RemoveKeyframe(&track.track, last), 1);
  EXPECT_EQ(framesOf(track.track), (std::vector<uint32_t>{20}));

  // A key of another track, or of none, changes nothing; nor do null arguments.
  EXPECT_EQ(XELK_RemoveKeyframe(&track.track, other.at(0)), -1);
  EXPECT_EQ(XELK_RemoveKeyframe(&track.track, later), -1);
  EXPECT_EQ(framesOf(track.track), (std::vector<uint32_t>{20}));
  EXPECT_EQ(framesOf(other.track), (std::vector<uint32_t>{10}));
  KeyframeTrack empty{};
  EXPECT_EQ(XELK_RemoveKeyframe(&empty, later), -1);
  EXPECT_EQ(XELK_RemoveKeyframe(nullptr, later), -1);
  EXPECT_EQ(XELK_RemoveKeyframe(&track.track, nullptr), -1);
  EXPECT_EQ(XELK_AddKeyframe(nullptr, later), -1);
  EXPECT_EQ(XELK_AddKeyframe(&track.track, nullptr), -1);
  // Removed keys are no longer reached through the track, so the test has to free them itself.
  // They are unlinked, so no track needs naming.
  for (Keyframe* key : {first, last, later}) XELK_DeleteKeyframeA(key, nullptr);
}

TEST_F(Keys, NewKeyAtAnOccupiedFrameIsTheSameKeyWithTheFlagTagsApplied) {
  FloatTrack track{{10, {1.0f}, KFSpline}, {20, {2.0f}}};
  Keyframe* existing = track.at(0);
  // Frame 10 is taken, so the 4096-byte size has no new key to apply to. Only the interpolate tag
  // shows in the result: it adds its bit, and the spline bit, which no tag mentions, stays.
  const TagItem tags[] = {{XELKT_KFSize, 4096},
                          {XELKT_KFFrame, 10},
                          {XELKT_KFTrack, word(&track.track)},
                          {XELKT_KFInterpolate, 1},
                          {TAG_DONE, 0}};
  EXPECT_EQ(XELK_NewKeyframeA(tags), existing);
  EXPECT_EQ(existing->Flags, uint32_t{KFSpline | KFInterpolate});
  EXPECT_EQ(framesOf(track.track), (std::vector<uint32_t>{10, 20}));
  EXPECT_EQ(xelk::test::valuesOf(existing)[0], 1.0f);
}

TEST_F(Keys, NewKeyIsZeroedToItsSizeAndInsertedAtItsFrame) {
  FloatTrack track{{10, {}}, {30, {}}};
  // The size covers the header as well, so 64 bytes are left for values behind it.
  const TagItem tags[] = {{XELKT_KFSize, sizeof(Keyframe) + 64},
                          {XELKT_KFFrame, 20},
                          {XELKT_KFTrack, word(&track.track)},
                          {TAG_DONE, 0}};
  Keyframe* key = XELK_NewKeyframeA(tags);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(track.at(1), key);
  EXPECT_EQ(key->Flags, 0u);
  EXPECT_EQ(key->Tension, 0.0f);
  // One whole Keyframe past the key is where its values begin.
  const auto* bytes = reinterpret_cast<const uint8_t*>(key + 1);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0) << i;
  // Without a track and without tags: a bare key at frame 0, in no track.
  Keyframe* bare = XELK_NewKeyframeA(nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->Frame, 0u);
  EXPECT_EQ(bare->Prev, nullptr);
  XELK_DeleteKeyframeA(bare, nullptr);
}

TEST_F(Keys, FlagTagsApplyWholeWordThenInterpolateThenSplineOnTheLowSixteenBits) {
  struct Case {
    const char* what;
    std::vector<TagItem> tags;
    uint32_t flags;
  };
  // Only the low sixteen bits of a boolean tag count, so 0xFFFF is true and 0x00010000 false. The
  // last two cases list the boolean before the whole word, yet it still wins: 0x10003 with
  // interpolate cleared leaves 0x10002, high bit untouched.
  const Case cases[] = {
      {"no tags keep a new key's zero", {}, 0},
      {"whole word", {{XELKT_KFFlags, 0x00010003}}, 0x00010003},
      {"interpolate on", {{XELKT_KFInterpolate, 1}}, KFInterpolate},
      {"spline on", {{XELKT_KFSpline, 0xFFFF}}, KFSpline},
      {"boolean data 0x00010000 is false", {{XELKT_KFInterpolate, 0x00010000}}, 0},
      {"the bits follow the word", {{XELKT_KFSpline, 0}, {XELKT_KFFlags, 0x3}}, KFInterpolate},
      {"interpolate off after the word", {{XELKT_KFInterpolate, 0x00010000}, {XELKT_KFFlags, 0x10003}},
       0x10002},
  };
  for (const Case& c : cases) {
    // Copied so the terminator can be appended. For the case without tags the list is then the
    // terminator alone.
    std::vector<TagItem> tags = c.tags;
    tags.push_back({TAG_DONE, 0});
    Keyframe* key = XELK_NewKeyframeA(tags.data());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Flags, c.flags) << c.what;
    XELK_DeleteKeyframeA(key, nullptr);
  }
}

TEST_F(Keys, NewKeyThatCannotBeAllocatedIsNullAndTheTrackUnchanged) {
  FloatTrack track{{10, {}}};
  struct NoBlocks final : HeapHook {
    void* allocate(uint32_t) override { return nullptr; }
    void release(void*) override {}
  } noBlocks;
  // The track above was built on the counting heap. The hook that was installed is handed back
  // here and must be kept, as it has to be put back.
  HeapHook* counting = installHeapHook(&noBlocks);
  const TagItem tags[] = {{XELKT_KFFrame, 20}, {XELKT_KFTrack, word(&track.track)}, {TAG_DONE, 0}};
  EXPECT_EQ(XELK_NewKeyframeA(tags), nullptr);
  // Restored before the track and the local hook go out of scope, so that nothing later allocates
  // or frees through noBlocks.
  installHeapHook(counting);
  EXPECT_EQ(framesOf(track.track), (std::vector<uint32_t>{10}));
}

TEST_F(Keys, DeleteFreesTheKeyAndNeverLeavesATrackPointingAtIt) {
  struct Case {
    const char* what;
    int position;           // of the key deleted, in a track at 10, 20, 30
    enum { Own, Other, None } named;  // the track XELKT_KFFromTrack names
    int32_t result;
    bool freed;
    std::vector<uint32_t> frames;  // the track afterwards
  };
  // A key between two others can be unlinked through its neighbours without knowing the track. An
  // end key cannot, since the track's own First or Last would still point at it, so the delete is
  // refused unless its track is named. The result is the position in the named track, and -1
  // otherwise, even when the key was freed.
  const Case cases[] = {
      {"from its track: first", 0, Case::Own, 0, true, {20, 30}},
      {"from its track: last", 2, Case::Own, 2, true, {10, 20}},
      {"no track named, between two keys: unlinked", 1, Case::None, -1, true, {10, 30}},
      {"another track named, between two keys: unlinked", 1, Case::Other, -1, true, {10, 30}},
      {"no track named, first key: refused", 0, Case::None, -1, false, {10, 20, 30}},
      {"no track named, last key: refused", 2, Case::None, -1, false, {10, 20, 30}},
      {"another track named, first key: refused", 0, Case::Other, -1, false, {10, 20, 30}},
  };
  // Each case gets a fresh track, since a delete changes it.
  for (const Case& c : cases) {
    FloatTrack track{{10, {}}, {20, {}}, {30, {}}};
    KeyframeTrack elsewhere{};
    Keyframe* key = track.at(c.position);
    const TagItem from[] = {{XELKT_KFFromTrack, word(c.named == Case::Own ? &track.track : &elsewhere)},
                            {TAG_DONE, 0}};
    EXPECT_EQ(XELK_DeleteKeyframeA(key, c.named == Case::None ? nullptr : from), c.result) << c.what;
    // Asks the heap about the address only; the key may already be gone and must not be read.
    EXPECT_EQ(heap.isLive(key), !c.freed) << c.what;
    EXPECT_EQ(framesOf(track.track), c.frames) << c.what;
  }
  // A key in no track is freed with or without a track named; a null key frees nothing.
  Keyframe* alone = lonelyKey(5);
  // The answer is -1 as for a refused delete, so only the heap can show that the key was really
  // freed.
  EXPECT_EQ(XELK_DeleteKeyframeA(alone, nullptr), -1);
  EXPECT_FALSE(heap.isLive(alone));
  FloatTrack track{{10, {}}};
  alone = lonelyKey(5);
  const TagItem from[] = {{XELKT_KFFromTrack, word(&track.track)}, {TAG_DONE, 0}};
  EXPECT_EQ(XELK_DeleteKeyframeA(alone, from), -1);
  EXPECT_FALSE(heap.isLive(alone));
  EXPECT_EQ(XELK_DeleteKeyframeA(nullptr, from), -1);
}

}  // namespace

// Animation sequences played in the calling thread with engine-side callbacks: the frames the
// clock calls for, the end frame always shown, the stop test, the palette, the defaults.
#include <gtest/gtest.h>

#include <vector>

#include "tests/anim/entity_fixture.h"
#include "tests/anim/sequence_script.h"
#include "tests/support/counting_heap.h"
#include "tests/support/palette_fixture.h"
#include "xelk/anim_sequence.h"
#include "xelk/entity.h"
#include "xelk/palette_keys.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"

namespace {

using namespace xelk::test;

// An object that moves along x by one unit a frame between motion keys at 0 and 10.
Scene* movingScene(bool keyed = true) {
  auto* object = newEntity<ObjectEntity>(XELK_KindObject);
  if (keyed) {
    // A motion key takes the object's position at the moment it is created: the zeroed object
    // gives x = 0 to the key at 0, and the 10 set in between goes to the key at 10.
    newValueKey(XELK_NewEntityKFA, XELKT_EntityKFEntity, object, 0, {});
    object->Position[0] = 10.0f;
    newValueKey(XELK_NewEntityKFA, XELKT_EntityKFEntity, object, 10, {}, KFInterpolate);
  }
  // Neither key holds -1, so a position of -1 later on shows that no motion key was applied.
  object->Position[0] = -1.0f;
  return newScene({object});
}

// Plays sequences on a scene it owns, with its own script active. The callbacks are passed as bare
// function addresses and reach their script through activeScript, so a test with another script
// must point activeScript at it first. TearDown frees the scene before asking the heap whether
// everything was freed.
class Sequence : public ::testing::Test {
 protected:
  Sequence() { activeScript = &script; }
  void TearDown() override {
    XELK_FreeScene(scene);
    activeScript = nullptr;
    EXPECT_TRUE(heap.everyBlockFreedOnce());
  }

  // Runs the fixture's own script; tests that make a fresh script per case build their tags
  // themselves.
  int32_t play(std::vector<TagItem> more) {
    const std::vector<TagItem> tags = callbackTags(false, script, std::move(more));
    return XELK_AnimSequenceA(scene, tags.data());
  }

  // Declared before the scene because members are initialised in this order, and movingScene()
  // already allocates.
  CountingHeap heap;
  Scene* scene = movingScene();
  SequenceScript script;
};

TEST_F(Sequence, ShowsTheFramesTheClockCallsForAndAlwaysTheEnd) {
  struct Case {
    const char* what;
    std::vector<TagItem> tags;
    std::function<uint32_t(size_t)> clock;
    std::vector<uint32_t> shown;
  };
  const auto frames = [](uint32_t start, uint32_t end) {
    return std::vector<TagItem>{{XELKT_AnimStartFrame, start}, {XELKT_AnimEndFrame, end}};
  };
  const auto backward = [&](uint32_t start, uint32_t end) {
    std::vector<TagItem> tags = frames(start, end);
    tags.push_back({XELKT_AnimForward, 0});
    return tags;
  };
  // A clock from a list, indexed by the number of renders so far; past the end of the list it
  // repeats the last reading.
  const auto readings = [](std::vector<uint32_t> times) {
    return [times](size_t renders) { return times[std::min(renders, times.size() - 1)]; };
  };
  // The frame is the start plus or minus the time since the first reading, cut off at the end
  // frame. With readings 100, 104, 102, 103, 109, 120 the times are 0, 4, 2, 3, 9, 20: the 2 and 3
  // would run back, so frame 4 stays, and 20 is cut to 10. With 100, 90, 103, 111 the reading of
  // 90 counts as 0.
  const Case cases[] = {
      {"forward 0 to 10, 4 a frame", frames(0, 10), steppingClock(4), {0, 4, 8, 10}},
      {"backward 10 to 0", backward(10, 0), steppingClock(4), {10, 6, 2, 0}},
      {"backward past frame 0 stops at the end", backward(5, 3), steppingClock(9), {5, 3}},
      {"the scene's key range by default", {}, steppingClock(4), {0, 4, 8, 10}},
      {"backward over the key range", {{XELKT_AnimForward, 0}}, steppingClock(4), {10, 6, 2, 0}},
      {"start on the end: one frame", frames(7, 7), steppingClock(4), {7}},
      {"start beyond the end: the end once", frames(9, 3), steppingClock(1), {3}},
      {"a clock faster than the frames", frames(2, 10), steppingClock(100), {2, 10}},
      {"a clock that wraps around", frames(0, 10), steppingClock(4, 0xFFFFFFFEu), {0, 4, 8, 10}},
      {"the frame never runs back with the clock", frames(0, 10), readings({100, 104, 102, 103, 109, 120}),
       {0, 4, 4, 4, 9, 10}},
      {"a clock read before its first reading counts no time", frames(0, 10),
       readings({100, 90, 103, 111}), {0, 0, 3, 10}},
  };
  for (const Case& c : cases) {
    // The script is new for each case, but the scene is shared, so a case starts from wherever the
    // previous one left the object.
    SequenceScript fresh;
    fresh.clock = c.clock;
    activeScript = &fresh;
    const std::vector<TagItem> tags = callbackTags(false, fresh, c.tags);
    EXPECT_EQ(XELK_AnimSequenceA(scene, tags.data()), 0) << c.what;
    EXPECT_EQ(fresh.shown, c.shown) << c.what;
    // The scene was set to each frame before it was rendered, and is left at the last.
    std::vector<float> expected;
    // The object's x equals the frame number up to the last key at 10, which is why the frames
    // shown double as the positions expected.
    for (uint32_t frame : c.shown) expected.push_back(static_cast<float>(std::min(frame, 10u)));
    EXPECT_EQ(fresh.positions, expected) << c.what;
    EXPECT_EQ(fresh.frame, c.shown.back()) << c.what;
  }
}

TEST_F(Sequence, StopTestEndsOnlyOnExactlyOne) {
  struct Case {
    std::vector<int32_t> checks;
    std::vector<uint32_t> shown;
  };
  // The stop test is asked after a frame is rendered, so an immediate 1 still shows frame 0. The
  // answer 0x10001 has 1 in its low 16 bits and must not stop the sequence: the whole 32-bit value
  // is compared. Being stopped returns 0, just as reaching the end does.
  for (const Case& c : {Case{{2, 2, 2, 2}, {0, 4, 8, 10}}, Case{{0, 1}, {0, 4}}, Case{{-1, 0x10001, 1}, {0, 4, 8}},
                        Case{{1}, {0}}}) {
    SequenceScript fresh;
    fresh.clock = steppingClock(4);
    fresh.checks = c.checks;
    activeScript = &fresh;
    const std::vector<TagItem> tags = callbackTags(false, fresh, {{XELKT_AnimEndFrame, 10}});
    EXPECT_EQ(XELK_AnimSequenceA(scene, tags.data()), 0);
    EXPECT_EQ(fresh.shown, c.shown) << c.checks.size();
  }
}

TEST_F(Sequence, SceneWithoutMotionKeysShowsFrameZeroOnce) {
  // TearDown frees just the scene the member points to, so the keyed one has to go before it is
  // replaced.
  XELK_FreeScene(scene);
  scene = movingScene(false);
  script.clock = steppingClock(4);
  EXPECT_EQ(play({}), 0);
  EXPECT_EQ(script.shown, (std::vector<uint32_t>{0}));
  EXPECT_EQ(script.positions, (std::vector<float>{-1.0f}));  // no key: the entity as it was
}

TEST_F(Sequence, WithoutClockOrRenderNothingIsDone) {
  script.clock = steppingClock(4);
  struct Case {
    const char* what;
    std::vector<TagItem> tags;
  };
  const Case cases[] = {
      {"no clock", {{XELKT_AnimRenderFunc, reinterpret_cast<uintptr_t>(&scriptRender)}}},
      {"no render", {{XELKT_AnimTimeFunc, reinterpret_cast<uintptr_t>(&scriptClock)}}},
      {"null clock", {{XELKT_AnimTimeFunc, 0}, {XELKT_AnimRenderFunc, reinterpret_cast<uintptr_t>(&scriptRender)}}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    // The list is closed by hand, since callbackTags would supply the very callbacks these cases
    // leave out.
    std::vector<TagItem> tags = c.tags;
    tags.push_back({TAG_DONE, 0});
    EXPECT_EQ(XELK_AnimSequenceA(scene, tags.data()), -1) << c.what;
  }
  EXPECT_TRUE(script.shown.empty());
  EXPECT_EQ(script.clockReads, 0u);
  // Applying frame 0 would have moved the object to x = 0, so -1 shows that the scene was not
  // touched before the call gave up.
  EXPECT_EQ(scene->Entities->Position[0], -1.0f);
}

// A clock that stands still, or runs backwards, does not hold the sequence for ever: after
// kStalledClockRenders renders without moving on it is taken as stopped and the end is shown.
TEST_F(Sequence, StoppedClockEndsWithTheEndFrame) {
  for (int32_t step : {0, -3}) {
    SequenceScript fresh;
    fresh.clock = steppingClock(step);
    activeScript = &fresh;
    const std::vector<TagItem> tags = callbackTags(false, fresh, {{XELKT_AnimEndFrame, 10}});
    EXPECT_EQ(XELK_AnimSequenceA(scene, tags.data()), 0);
    // Fatal on failure, because back() below needs at least one frame. The expected count is the
    // stalled renders of frame 0 plus one render of the end frame.
    ASSERT_EQ(fresh.shown.size(), size_t{kStalledClockRenders} + 1) << step;
    EXPECT_EQ(std::count(fresh.shown.begin(), fresh.shown.end(), 0u), kStalledClockRenders) << step;
    EXPECT_EQ(fresh.shown.back(), 10u) << step;
  }
}

// Keys at 0 (black) and 8 (white, faded into): the display palette is loaded whenever the keys
// change it, and its table holds 256 colours from pen 0.
TEST_F(Sequence, PaletteKeysAnimateTheDisplayPalette) {
  PalettePtr black = makePalette(std::vector<Rgb>(256, Rgb{0, 0, 0}), Search::Exact);
  PalettePtr white = makePalette(std::vector<Rgb>(256, Rgb{255, 255, 255}), Search::Exact);
  // The keys are chained through their first member, so the later key is built first and the list
  // is passed by its head at frame 0.
  PaletteKey toWhite{nullptr, 8, white.get(), PKFadeIn};
  PaletteKey fromBlack{&toWhite, 0, black.get(), 0};
  script.clock = steppingClock(4);
  EXPECT_EQ(play({{XELKT_AnimPaletteKeys, reinterpret_cast<uintptr_t>(&fromBlack)}}), 0);
  EXPECT_EQ(script.shown, (std::vector<uint32_t>{0, 4, 8, 10}));
  // At frame 4 of 8 a gun is 255 × 4 / 8 = 127.5, expected as 127 in the top byte. Frame 10 lies
  // past the last palette key and stays white.
  EXPECT_EQ(script.paletteGuns, (std::vector<uint32_t>{0, 127u << 24, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  // Without a palette callback the keys are still followed; nothing is loaded.
  SequenceScript quiet;
  quiet.clock = steppingClock(4);
  activeScript = &quiet;
  // Written out by hand to leave out the stop test as well as the palette callback: the sequence
  // must run to its end without either.
  const TagItem tags[] = {{XELKT_AnimTimeFunc, reinterpret_cast<uintptr_t>(&scriptClock)},
                          {XELKT_AnimRenderFunc, reinterpret_cast<uintptr_t>(&scriptRender)},
                          {XELKT_AnimPaletteKeys, reinterpret_cast<uintptr_t>(&fromBlack)},
                          {TAG_DONE, 0}};
  EXPECT_EQ(XELK_AnimSequenceA(scene, tags), 0);
  EXPECT_EQ(quiet.shown.size(), 4u);
}

}  // namespace

// A sequence played by the engine module's own tasks, called as a host calls it: its callbacks
// either host routines, which must run on the host's thread while it waits for the answer (and
// may call the engine again from there), or engine-side functions, which run in the task that
// plays the sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/anim/entity_fixture.h"
#include "tests/anim/sequence_script.h"
#include "tests/support/counting_heap.h"
#include "xelk/anim_sequence.h"
#include "xelk/entity_tracks.h"
#include "xelk/module_host.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/typed_call.h"

namespace {

using namespace xelk::test;

constexpr uint32_t kAnswerMilliseconds = 30000;

enum class CallKind { Synchronous, Asynchronous };

struct SequenceRun {
  bool hostSide;
  CallKind call;
  const char* what;
};

class SequenceCall : public ::testing::TestWithParam<SequenceRun> {
 protected:
  SequenceCall() {
    activeScript = &script;
    auto* object = newEntity<ObjectEntity>(XELK_KindObject);
    newValueKey(XELK_NewEntityKFA, XELKT_EntityKFEntity, object, 0, {});
    object->Position[0] = 10.0f;
    newValueKey(XELK_NewEntityKFA, XELKT_EntityKFEntity, object, 10, {}, KFInterpolate);
    firstKey = object->EntityKeys.First;
    scene = newScene({object});
    script.clock = steppingClock(4);
    script.checks = {2, 2, 2, 2};
  }
  void TearDown() override {
    XELK_FreeScene(scene);
    activeScript = nullptr;
    EXPECT_TRUE(heap.everyBlockFreedOnce());
  }

  CountingHeap heap;
  xelk::ModuleHost engine{xelk::modulePath(XELK_ENGINE_MODULE_FILE)};
  SequenceScript script;
  Scene* scene = nullptr;
  Keyframe* firstKey = nullptr;
};

TEST_P(SequenceCall, PlaysEveryFrameWithEachCallbackWhereItBelongs) {
  const SequenceRun& run = GetParam();
  const std::thread::id host = std::this_thread::get_id();
  std::vector<Keyframe*> foundFromRender;
  std::vector<std::string> renderTasks;
  script.onRender = [&](Scene* shown) {
    if (run.hostSide && run.call == CallKind::Asynchronous) {
      // Back into the engine from inside its own call: the module's server task is free while the
      // sequence plays in a task of its own. (A synchronous sequence holds the server itself.)
      foundFromRender.push_back(XELK_CALL(engine, XELK_GetFirstSceneKeyframe, shown));
    } else if (!run.hostSide) {
      renderTasks.emplace_back(reinterpret_cast<const char*>(PPCGetTaskAttr(PPCTASKTAG_NAME)));
    }
  };
  const std::vector<TagItem> tags = callbackTags(run.hostSide, script);

  int32_t result = 99;
  if (run.call == CallKind::Asynchronous) {
    auto sequence = XELK_CALL_ASYNC(engine, XELK_AnimSequenceA, scene, tags.data());
    ASSERT_TRUE(sequence.sent());
    ASSERT_TRUE(sequence.waitFor(kAnswerMilliseconds)) << "no answer: the sequence is stuck";
    result = sequence.result();
  } else {
    result = XELK_CALL(engine, XELK_AnimSequenceA, scene, tags.data());
  }
  EXPECT_EQ(result, 0);
  // Answered once: nothing more arrives for the host.
  EXPECT_FALSE(PPCWaitPortFor(engine.channel().replyPort(), 50));

  EXPECT_EQ(script.shown, (std::vector<uint32_t>{0, 4, 8, 10}));
  EXPECT_EQ(script.positions, (std::vector<float>{0, 4, 8, 10}));
  // Clock (start and after each frame but the last), render and stop test for every frame.
  ASSERT_EQ(script.threads.size(), 1 + 4 + 4 + 3u);
  if (run.hostSide) {
    EXPECT_TRUE(std::all_of(script.threads.begin(), script.threads.end(),
                            [&](std::thread::id id) { return id == host; }));
    const size_t calledBack = run.call == CallKind::Asynchronous ? 4 : 0;
    EXPECT_EQ(foundFromRender, std::vector<Keyframe*>(calledBack, firstKey));
  } else {
    const std::thread::id engineTask = script.threads.front();
    EXPECT_NE(engineTask, host);
    EXPECT_TRUE(std::all_of(script.threads.begin(), script.threads.end(),
                            [&](std::thread::id id) { return id == engineTask; }));
    if (run.call == CallKind::Asynchronous) {
      EXPECT_EQ(renderTasks, std::vector<std::string>(4, "CallPPCAsyncTask"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, SequenceCall,
    ::testing::Values(SequenceRun{true, CallKind::Asynchronous, "HostRoutinesAsynchronous"},
                      SequenceRun{true, CallKind::Synchronous, "HostRoutinesSynchronous"},
                      SequenceRun{false, CallKind::Asynchronous, "EngineSideAsynchronous"},
                      SequenceRun{false, CallKind::Synchronous, "EngineSideSynchronous"}),
    [](const ::testing::TestParamInfo<SequenceRun>& info) { return std::string(info.param.what); });

}  // namespace

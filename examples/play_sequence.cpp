// A host that plays an animation sequence in the engine with callbacks of its own: it makes a
// small scene on the engine's heap (a light with two motion keys), then lets
// XELK_AnimSequenceA drive the frames. The clock, the render and the stop test are host
// routines: they run on this thread while it waits for the sequence's answer.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "xelk/anim_sequence.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/memory.h"
#include "xelk/module_host.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/typed_call.h"

namespace {

uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }
uintptr_t word(PPCHostRoutine routine) { return reinterpret_cast<uintptr_t>(routine); }

// guide: begin host-routines
// Host routines take one word and return one. The clock advances two frames at each reading,
// so the sequence shows every second frame; the render routine receives the scene.
uint32_t frameShown = 0;

uintptr_t clockRoutine(uintptr_t) {
  static uint32_t now = 0;
  return (now += 2) - 2;
}

uintptr_t renderRoutine(uintptr_t sceneWord) {
  const Scene* scene = reinterpret_cast<const Scene*>(sceneWord);
  const Entity* light = scene->Entities;
  std::printf("frame %u: light at %.1f %.1f %.1f\n", frameShown, light->Position[0],
              light->Position[1], light->Position[2]);
  return 0;
}

uintptr_t stopRoutine(uintptr_t) { return 0; }  // 1 would stop the sequence
// guide: end host-routines

}  // namespace

int main() {
  try {
    xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));

    // guide: begin scene-on-engine-heap
    // Records the engine frees are allocated on its heap: the scene, and the light and keys
    // the engine makes into it. XELK_FreeScene releases all of them.
    auto* scene = static_cast<Scene*>(XELK_CALL(engine, XELK_calloc, 1, sizeof(Scene)));
    const TagItem lightTags[] = {{XELKT_EntityKind, XELK_KindLight},
                                 {XELKT_EntityScene, word(scene)},
                                 {TAG_DONE, 0}};
    Entity* light = scene ? XELK_CALL(engine, XELK_NewEntityA, lightTags) : nullptr;
    if (light == nullptr) throw std::runtime_error("the engine's heap is exhausted");
    // A motion key records the entity's present place: at 0 here, at 8 a hundred units on.
    for (const auto& [frame, x] : {std::pair<uint32_t, float>{0, 0.0f}, {8, 100.0f}}) {
      light->Position[0] = x;
      const TagItem keyTags[] = {{XELKT_EntityKFEntity, word(light)},
                                 {XELKT_KFFrame, frame},
                                 {XELKT_KFFlags, frame == 0 ? 0u : KFInterpolate},
                                 {TAG_DONE, 0}};
      if (XELK_CALL(engine, XELK_NewEntityKFA, keyTags) == nullptr) {
        XELK_CALL(engine, XELK_FreeScene, scene);
        throw std::runtime_error("the engine's heap is exhausted");
      }
    }
    // guide: end scene-on-engine-heap

    // guide: begin play-sequence
    const TagItem sequenceTags[] = {
        {XELKT_AnimTimeFunc68k, word(clockRoutine)},
        {XELKT_AnimRenderFunc68k, word(renderRoutine)},
        {XELKT_AnimCheckFunc68k, word(stopRoutine)},
        {XELKT_AnimFrameVar, word(&frameShown)},
        {TAG_DONE, 0}};
    // The sequence runs in a task of its own; while this thread waits for its answer it runs
    // the routines the sequence asks for.
    auto sequence = XELK_CALL_ASYNC(engine, XELK_AnimSequenceA, scene, sequenceTags);
    const int32_t result = sequence.wait();
    // guide: end play-sequence
    std::printf("sequence ended: %d\n", result);

    XELK_CALL(engine, XELK_FreeScene, scene);
    return result == 0 ? 0 : 1;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "play_sequence: %s\n", failure.what());
    return 1;
  }
}

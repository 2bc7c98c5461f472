// Playing a scene's animation against the host's clock, with callbacks of either side.
#include <type_traits>

#include "xelk/anim_sequence.h"
#include "xelk/entity_tracks.h"
#include "xelk/keyframe.h"
#include "xelk/palette.h"
#include "xelk/palette_keys.h"
#include "xelk/ppc.h"
#include "xelk/scene.h"

namespace {

// A callback: the engine-side function when its tag gives one, else the host routine, which runs
// on the thread of the host waiting for this call (PPCCallM68k).
template <typename Function>
struct Callback {
  Function native = nullptr;
  PPCHostRoutine host = nullptr;

  bool present() const { return native != nullptr || host != nullptr; }

  // The result word; a host routine receives the argument as its word.
  template <typename... Argument>
  uintptr_t operator()(Argument... argument) const {
    if (native == nullptr) return PPCCallM68k(host, (reinterpret_cast<uintptr_t>(argument) + ... + 0));
    if constexpr (std::is_void_v<std::invoke_result_t<Function, Argument...>>) {
      native(argument...);
      return 0;
    } else {
      return static_cast<uintptr_t>(native(argument...));
    }
  }
};

template <typename Function>
Callback<Function> callbackOf(uint32_t nativeTag, uint32_t hostTag, const TagItem* tags) {
  Callback<Function> callback;
  callback.native = reinterpret_cast<Function>(GetTagData(nativeTag, 0, tags));
  if (callback.native == nullptr) {
    callback.host = reinterpret_cast<PPCHostRoutine>(GetTagData(hostTag, 0, tags));
  }
  return callback;
}

uint32_t keyFrame(const Keyframe* key) { return key != nullptr ? key->Frame : 0; }

// The frames shown, in the direction of play.
struct Course {
  uint32_t start;
  uint32_t end;
  bool forward;

  bool reached(uint32_t frame) const { return forward ? frame >= end : frame <= end; }
  bool beyond(uint32_t frame, uint32_t shown) const { return forward ? frame > shown : frame < shown; }
  // The frame the clock calls for, `elapsed` frames after the start; only asked before the end
  // was reached, so the course runs at least one frame in its direction.
  uint32_t at(uint32_t elapsed) const {
    const uint32_t length = forward ? end - start : start - end;
    if (elapsed >= length) return end;
    return forward ? start + elapsed : start - elapsed;
  }
};

Course courseOf(Scene* scene, const TagItem* tags) {
  const bool forward = GetTagData(XELKT_AnimForward, 1, tags) != 0;
  const uint32_t first = keyFrame(XELK_GetFirstSceneKeyframe(scene));
  const uint32_t last = keyFrame(XELK_GetLastSceneKeyframe(scene));
  return {static_cast<uint32_t>(GetTagData(XELKT_AnimStartFrame, forward ? first : last, tags)),
          static_cast<uint32_t>(GetTagData(XELKT_AnimEndFrame, forward ? last : first, tags)),
          forward};
}

constexpr uint32_t kColorTableWords = 3 * 256 + 2;

}  // namespace

int32_t XELK_AnimSequenceA(Scene* scene, const TagItem* tags) {
  const auto clock = callbackOf<AnimTimeFunction>(XELKT_AnimTimeFunc, XELKT_AnimTimeFunc68k, tags);
  const auto render = callbackOf<AnimRenderFunction>(XELKT_AnimRenderFunc, XELKT_AnimRenderFunc68k, tags);
  if (!clock.present() || !render.present()) return -1;
  const auto check = callbackOf<AnimCheckFunction>(XELKT_AnimCheckFunc, XELKT_AnimCheckFunc68k, tags);
  const auto loadPalette =
      callbackOf<AnimPaletteFunction>(XELKT_AnimPaletteFunc, XELKT_AnimPaletteFunc68k, tags);
  auto* paletteKeys = reinterpret_cast<PaletteKey*>(GetTagData(XELKT_AnimPaletteKeys, 0, tags));
  uint32_t ownFrame = 0;
  auto* frameVar = reinterpret_cast<uint32_t*>(GetTagData(XELKT_AnimFrameVar, 0, tags));
  if (frameVar == nullptr) frameVar = &ownFrame;

  // The display palette lives for the call: a 256-colour table from pen 0 that the palette keys
  // fill.
  uint32_t colors[kColorTableWords] = {256u << 16};
  Palette display{colors, nullptr, nullptr, nullptr};

  const Course course = courseOf(scene, tags);
  uint32_t frame = course.start;
  const auto startTime = static_cast<uint32_t>(clock());
  uint32_t stalled = 0;
  for (;;) {
    bool done = false;
    if (course.reached(frame)) {
      frame = course.end;
      done = true;
    }
    *frameVar = frame;
    XELK_SetSceneFrame(scene, frame);
    if (paletteKeys != nullptr && XELK_SetPalette(&display, paletteKeys, frame) != 0 &&
        loadPalette.present()) {
      loadPalette(&display);
    }
    render(scene);
    if (check.present() && static_cast<int32_t>(check()) == 1) done = true;
    if (done) return 0;

    // Only differences of the clock count; a reading before the start counts as no time.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(clock()) - startTime);
    const uint32_t next = course.at(elapsed > 0 ? static_cast<uint32_t>(elapsed) : 0);
    if (course.beyond(next, frame)) {
      frame = next;
      stalled = 0;
    } else if (++stalled == kStalledClockRenders) {
      frame = course.end;  // the clock has stopped: show the end and finish
    }
  }
}

// A scripted host for animation sequences: a clock read from a script, and render, stop-test and
// palette callbacks that record what they were shown and on which thread they ran, each written
// as an engine-side function and as a host routine.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "xelk/anim_sequence.h"
#include "xelk/palette.h"
#include "xelk/ppc.h"
#include "xelk/scene.h"

namespace xelk::test {

struct SequenceScript {
  // The clock's reading after `renders` frames were rendered.
  std::function<uint32_t(size_t renders)> clock;
  // The stop test's result for the frame just rendered (by count); none: 0.
  std::vector<int32_t> checks;
  // What the render callback does besides recording (runs on its thread).
  std::function<void(Scene*)> onRender;
  // The frame variable the sequence writes; the render callback records it.
  uint32_t frame = 0xFFFFFFFF;

  std::mutex mutex;
  std::vector<uint32_t> shown;     // the frame at each render
  std::vector<float> positions;    // the scene's first entity's x at each render
  std::vector<uint32_t> paletteGuns;  // the first gun word of the display palette at each load
  std::vector<std::thread::id> threads;  // of every callback, in order
  size_t clockReads = 0;

  void ranHere() { threads.push_back(std::this_thread::get_id()); }
};

// The script the callbacks serve (they take no context of their own).
inline SequenceScript* activeScript = nullptr;

inline uint32_t scriptClock() {
  SequenceScript& s = *activeScript;
  std::lock_guard held(s.mutex);
  s.ranHere();
  ++s.clockReads;
  return s.clock(s.shown.size());
}

inline void scriptRender(Scene* scene) {
  SequenceScript& s = *activeScript;
  {
    std::lock_guard held(s.mutex);
    s.ranHere();
    s.shown.push_back(s.frame);
    s.positions.push_back(scene != nullptr && scene->Entities != nullptr ? scene->Entities->Position[0] : 0.0f);
  }
  if (s.onRender) s.onRender(scene);
}

inline int32_t scriptCheck() {
  SequenceScript& s = *activeScript;
  std::lock_guard held(s.mutex);
  s.ranHere();
  const size_t rendered = s.shown.size();
  return rendered - 1 < s.checks.size() ? s.checks[rendered - 1] : 0;
}

inline void scriptPalette(Palette* palette) {
  SequenceScript& s = *activeScript;
  std::lock_guard held(s.mutex);
  s.ranHere();
  s.paletteGuns.push_back(palette->Colors[1]);
}

// The same callbacks as host routines: the argument word carries the scene or palette.
inline uintptr_t hostClock(uintptr_t) { return scriptClock(); }
inline uintptr_t hostRender(uintptr_t scene) {
  scriptRender(reinterpret_cast<Scene*>(scene));
  return 0;
}
inline uintptr_t hostCheck(uintptr_t) { return static_cast<uint32_t>(scriptCheck()); }
inline uintptr_t hostPalette(uintptr_t palette) {
  scriptPalette(reinterpret_cast<Palette*>(palette));
  return 0;
}

inline uintptr_t routineWord(PPCHostRoutine routine) { return reinterpret_cast<uintptr_t>(routine); }

// The callback tags of one side, then `more`.
inline std::vector<TagItem> callbackTags(bool hostSide, SequenceScript& script, std::vector<TagItem> more = {}) {
  std::vector<TagItem> tags;
  if (hostSide) {
    tags = {{XELKT_AnimTimeFunc68k, routineWord(hostClock)},
            {XELKT_AnimRenderFunc68k, routineWord(hostRender)},
            {XELKT_AnimCheckFunc68k, routineWord(hostCheck)},
            {XELKT_AnimPaletteFunc68k, routineWord(hostPalette)}};
  } else {
    tags = {{XELKT_AnimTimeFunc, reinterpret_cast<uintptr_t>(&scriptClock)},
            {XELKT_AnimRenderFunc, reinterpret_cast<uintptr_t>(&scriptRender)},
            {XELKT_AnimCheckFunc, reinterpret_cast<uintptr_t>(&scriptCheck)},
            {XELKT_AnimPaletteFunc, reinterpret_cast<uintptr_t>(&scriptPalette)}};
  }
  tags.push_back({XELKT_AnimFrameVar, reinterpret_cast<uintptr_t>(&script.frame)});
  tags.insert(tags.end(), more.begin(), more.end());
  tags.push_back({TAG_DONE, 0});
  return tags;
}

// A clock that moves `step` frames (wrapping, a negative step runs it backwards) with every
// rendered frame, from an arbitrary epoch.
inline std::function<uint32_t(size_t)> steppingClock(int32_t step, uint32_t epoch = 1000) {
  return [=](size_t renders) { return epoch + static_cast<uint32_t>(step) * static_cast<uint32_t>(renders); };
}

}  // namespace xelk::test

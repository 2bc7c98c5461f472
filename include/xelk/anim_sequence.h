// Playing a scene's animation in real time: the scene is set to the frame the host's clock calls
// for, the display palette animated, and the host renders each frame, until the end frame has
// been shown or the host's stop test says so. Frames the clock passes over are dropped.
//
// Each callback is a function of the engine's side, called in the task that runs the sequence,
// or a host routine, which runs on the thread of the host that waits for the call's answer (the
// thread that owns its window); the host routine receives the scene or palette as its argument.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/ppc.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct Palette Palette;
typedef struct Scene Scene;

typedef uint32_t (*AnimTimeFunction)(void);  // the time in frames; only differences count
typedef void (*AnimRenderFunction)(Scene* scene);
typedef int32_t (*AnimCheckFunction)(void);  // exactly 1 stops the sequence
typedef void (*AnimPaletteFunction)(Palette* palette);

enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_AnimStartFrame = 0x803D0500,  // default: the scene's first motion key (last backwards), else 0
  XELKT_AnimEndFrame = 0x803D0501,    // default: the scene's last motion key (first backwards), else 0
  XELKT_AnimForward = 0x803D0502,     // nonzero (the default): forwards
  XELKT_AnimTimeFunc = 0x803D0503,    // AnimTimeFunction
  XELKT_AnimRenderFunc = 0x803D0504,  // AnimRenderFunction
  XELKT_AnimCheckFunc = 0x803D0505,   // AnimCheckFunction
  XELKT_AnimFrameVar = 0x803D0506,    // uint32_t* receiving each frame before it is set
  XELKT_AnimPaletteKeys = 0x803D0507,  // the first PaletteKey
  XELKT_AnimPaletteFunc = 0x803D0508,  // AnimPaletteFunction, given the changed display palette
  // Host routines (PPCHostRoutine), each used when the engine-side tag above is absent.
  XELKT_AnimTimeFunc68k = 0x803D0509,
  XELKT_AnimRenderFunc68k = 0x803D050A,
  XELKT_AnimCheckFunc68k = 0x803D050B,
  XELKT_AnimPaletteFunc68k = 0x803D050C,
};

// 0 when the sequence ended; -1, with nothing done, without a clock or a render callback (a
// callback tag whose data is null counts as absent).
//
// The frame follows the clock and never runs back: a clock reading behind the frame shown (a
// clock that stands still or runs backwards) shows that frame again. A clock that stays so for
// kStalledClockRenders renders in a row is taken as stopped and the end frame is shown next. The
// end frame is always shown once before the sequence ends, however many frames were dropped.
int32_t XELK_AnimSequenceA(Scene* scene, const TagItem* tags);

enum XELK_ENUM_TYPE(uint32_t) { kStalledClockRenders = 1u << 16 };

XELK_END_C_DECLS

// SPDX-License-Identifier: GPL-2.0-or-later
// The decoder core's single entry. The core keeps one global decoder instance; the handle is
// always 0. The records of each option are below.
#pragma once

#include <cstdint>

#include "xelk/divx.h"

namespace xelk::video {

enum DecoreOption : uint32_t {
  kDecoreDecode = 0,
  kDecoreInit = 0x8000,
  kDecoreRelease = 0x10000,
  kDecoreSetPostProcessing = 0x20000,
};

// Results besides 0.
enum DecoreResult : int32_t {
  kDecoreNoMemory = 1,   // initialise: the buffers cannot be had
  kDecoreBadLevel = 2,   // set post-processing: a level outside 0..100
  kDecoreBadFormat = 3,  // initialise: an output form other than the picture description
  kDecoreBadSize = 4,    // initialise: not even, below 16 x 16 or beyond 1920 x 1088
  kDecoreNoPicture = 5,  // decode: the frame was refused or gave no picture
  kDecoreDelayed = 6,    // decode: the frame was decoded, its picture is held back
};

inline constexpr int32_t kPictureDescriptionForm = 32;

// Record 1 of initialise; record 2 is the address of the grey-mode word.
struct DecoreInit {
  int32_t width;
  int32_t height;
  int32_t outputForm;
};

// Record 1 of decode (length 0: the end of the stream, hand out a picture held back).
struct DecoreFrame {
  divx_picture* picture;
  const uint8_t* data;
  uint32_t length;
  uint32_t render;  // always 1: describe the picture
};

// Runs one option: initialise (DecoreInit, the grey-mode word), set post-processing (one word,
// the level), release (no records) or decode (DecoreFrame). Unknown options do nothing.
int32_t decore(uint32_t handle, uint32_t option, void* record1, void* record2);

}  // namespace xelk::video

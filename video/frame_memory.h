// SPDX-License-Identifier: GPL-2.0-or-later
// The two reference frames, the module's own memory handed to the decoder core: each one block
// of three planes with a 32-sample border around the luminance picture and a 16-sample border
// around each chrominance picture. The core takes whichever frame it does not hold, so with
// the module's reference to its last output released before each decode it alternates
// between the two.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
struct AVCodecContext;
struct AVFrame;
}

namespace xelk::video {

inline constexpr uint32_t kLumaBorder = 32;
inline constexpr uint32_t kChromaBorder = 16;

// The visible planes of a picture and their strides.
struct Planes {
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
  uint32_t yStride;
  uint32_t uvStride;
};

class FrameMemory {
 public:
  FrameMemory() = default;
  ~FrameMemory();
  FrameMemory(const FrameMemory&) = delete;
  FrameMemory& operator=(const FrameMemory&) = delete;

  // Allocates both frames, black, for a width x height picture; the luminance stride is
  // width + 64 rounded up to `lineAlign`. False when the memory cannot be had.
  bool allocate(uint32_t width, uint32_t height, uint32_t lineAlign);
  // Frees both frames; the core must hold neither any more.
  void release();

  // The visible planes of frame 0 or 1.
  Planes planes(int frame) const;
  // The start of frame 0 or 1's block.
  const uint8_t* block(int frame) const { return frames_[frame].block; }

  // The core's buffer request (AVCodecContext::get_buffer2, the context's opaque being this
  // memory): a free reference frame, or an error when both are held or the picture differs.
  static int provide(AVCodecContext* context, AVFrame* frame, int flags);

 private:
  struct Frame {
    uint8_t* block = nullptr;
    bool held = false;
  };
  static void giveBack(void* frame, uint8_t* data);

  Frame frames_[2];
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t yStride_ = 0;
  size_t lumaBytes_ = 0;
  size_t chromaBytes_ = 0;
};

}  // namespace xelk::video

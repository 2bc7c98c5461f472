// SPDX-License-Identifier: GPL-2.0-or-later
// The reference frames, the module's own memory handed to the decoder core: each one block of
// three planes covering the macroblock-aligned coded picture, with a 32-sample border around
// the luminance and a 16-sample border around each chrominance plane. Two frames are made
// black when the decoder is set up; the core takes whichever frame it does not hold, so a
// stream of I- and P-planes (the module releasing its last output before each decode)
// alternates between those two. A stream in display order holds more at once (the two
// references, the picture being decoded and the module's last outputs): further frames are
// made as the core asks for them, up to kMaxFrames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" {
struct AVCodecContext;
struct AVFrame;
}

namespace xelk::video {

inline constexpr uint32_t kLumaBorder = 32;
inline constexpr uint32_t kChromaBorder = 16;
inline constexpr size_t kMaxFrames = 8;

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

  // Allocates the first two frames, black, for a coded picture of codedWidth x codedHeight
  // (multiples of 16); the luminance stride is codedWidth + 64 rounded up to `lineAlign`. False
  // when the memory cannot be had.
  bool allocate(uint32_t codedWidth, uint32_t codedHeight, uint32_t lineAlign);
  // Frees every frame; the core must hold none any more.
  void release();

  // The planes of frame `index` (0 or 1 always exist), from the top-left coded sample.
  Planes planes(size_t index) const;

  // The core's buffer request (AVCodecContext::get_buffer2, the context's opaque being this
  // memory): a free frame, made if need be, or an error when kMaxFrames are held, memory runs
  // out or the picture is not of the coded size.
  static int provide(AVCodecContext* context, AVFrame* frame, int flags);

 private:
  struct Frame {
    uint8_t* block = nullptr;
    bool held = false;
  };
  bool make(Frame& frame) const;
  static void giveBack(void* frame, uint8_t* data);

  std::array<Frame, kMaxFrames> frames_;
  uint32_t codedWidth_ = 0;
  uint32_t codedHeight_ = 0;
  uint32_t yStride_ = 0;
  size_t lumaBytes_ = 0;
  size_t chromaBytes_ = 0;
};

}  // namespace xelk::video

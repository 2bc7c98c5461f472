// SPDX-License-Identifier: GPL-2.0-or-later
// The module's one decoder instance: libavcodec's MPEG-4 Part 2 decoder set up with the fixed
// stream parameters, decoding into the module's reference frames, with the frame intake in
// front of it and the post-filters behind it.
#pragma once

#include <cstdint>
#include <optional>

#include "video/frame_intake.h"
#include "video/frame_memory.h"
#include "video/post_filter.h"
#include "video/post_levels.h"
#include "video/quantiser_store.h"
#include "xelk/divx.h"

extern "C" {
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
}

namespace xelk::video {

class Decoder {
 public:
  Decoder() = default;
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  enum class Opened { Ready, UnsupportedSize, NoMemory };
  // Sets the decoder up for a width x height stream (multiples of 16, at most 720 x 576),
  // post-processing off; a decoder already open is closed first.
  Opened open(int32_t width, int32_t height, bool grey);
  void close();

  // Applies a post-processing level; false for a level outside 0..100.
  bool setLevel(int32_t level);

  // Decodes one frame and describes the picture: the new one, or the last one again when the
  // frame is refused, yields no picture or is a plane that is not coded. Without an open
  // decoder the description is zero. False when the frame gave no picture (a plane that is not
  // coded gives the last one again and counts as decoded).
  bool decode(const uint8_t* data, uint32_t length, divx_picture* picture);

 private:
  bool openCore();
  bool decodeFrame(const uint8_t* data, uint32_t length);
  void output(AVFrame& decoded);
  Planes currentPlanes() const;

  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool grey_ = false;
  PostState post_;       // the filter set outlives a close; post-processing does not
  uint32_t frames_ = 0;  // pictures decoded since open
  std::optional<FrameIntake> intake_;
  std::optional<Planes> described_;
  FrameMemory memory_;
  PostFilter filter_;
  QuantiserStore quantisers_;
  AVCodecContext* core_ = nullptr;
  AVFrame* decoded_ = nullptr;
  AVPacket* packet_ = nullptr;
};

}  // namespace xelk::video

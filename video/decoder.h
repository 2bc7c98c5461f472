// SPDX-License-Identifier: GPL-2.0-or-later
// The module's one decoder instance: libavcodec's MPEG-4 Part 2 decoder set up with the fixed
// stream parameters, decoding into the module's reference frames, with the frame intake in
// front of it and the post-filters behind it. A stream whose layer header declares it not low
// delay (B-planes) is decoded in display order: the core then holds each I-, P- or S-plane's
// picture back until the next one is decoded, and a frame that packs a P- and a B-plane has
// its B-plane decoded with the call after it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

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
  // Sets the decoder up for a width x height stream (even, from 16 x 16 up to 1920 x 1088),
  // post-processing off; a decoder already open is closed first.
  Opened open(int32_t width, int32_t height, bool grey);
  void close();

  // Applies a post-processing level; false for a level outside 0..100.
  bool setLevel(int32_t level);

  enum class Outcome {
    Decoded,  // the description is a new picture, or the last one again for a plane not coded
    Delayed,  // the frame was decoded; its picture is held back for display order
    Refused,  // the frame gave no picture: the description is the last one again
  };
  // Decodes one frame and describes the picture in display order; `length` 0 hands out the
  // picture held back at the end of a stream (Refused when none is). Without an open decoder
  // the description is zero and the outcome Refused.
  Outcome decode(const uint8_t* data, uint32_t length, divx_picture* picture);

 private:
  bool openCore(bool displayOrder);
  void closeCore();
  Outcome take(const uint8_t* data, uint32_t length);
  Outcome drain();
  Outcome decodePlane(const uint8_t* data, size_t length);
  void releaseOutputs();
  void output(AVFrame& decoded);
  Planes currentPlanes() const;

  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t codedWidth_ = 0;  // macroblock-aligned
  uint32_t codedHeight_ = 0;
  bool grey_ = false;
  PostState post_;       // the filter set outlives a close; post-processing does not
  uint32_t frames_ = 0;  // pictures decoded since open
  std::optional<FrameIntake> intake_;
  std::optional<Planes> described_;
  // The B-plane (or any plane after the first) of packed frames, decoded with the next calls.
  std::deque<std::vector<uint8_t>> pending_;
  bool displayOrder_ = false;  // the core was opened for display order
  bool held_ = false;          // the core holds a picture back
  FrameMemory memory_;
  PostFilter filter_;
  QuantiserStore quantisers_;
  AVCodecContext* core_ = nullptr;
  AVFrame* decoded_ = nullptr;   // the last output
  AVFrame* previous_ = nullptr;  // in display order, the output before it (its planes stay valid)
  AVPacket* packet_ = nullptr;
};

}  // namespace xelk::video

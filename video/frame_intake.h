// SPDX-License-Identifier: GPL-2.0-or-later
// The checks a frame passes before it reaches the decoder core, made in the module's own copy
// of the frame: the frame begins with start codes, optional stream headers and then a video
// object plane of coding type I or P. The plane header's two marker bits are set, so that one
// damaged marker cannot make the core change the width of the time increment for the rest of
// the stream. A video object layer header in the frame is taken when its picture size is the
// decoder's; its time-increment resolution then holds for the frames after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace xelk::video {

enum class CodingType : uint32_t { Intra = 0, Predicted = 1, Bidirectional = 2, Sprite = 3 };

// What a video object layer header says of the picture and its clock.
struct LayerInfo {
  uint32_t width;
  uint32_t height;
  uint32_t timeResolution;
};

// Reads a video object layer header from the bytes after its start code; nothing for a
// truncated header, a shape other than rectangular or a time-increment resolution of 0.
std::optional<LayerInfo> readLayerHeader(const uint8_t* data, size_t size);

// The bytes of a frame before its second plane start code, or all of them. A frame carries one
// plane: a plane after it would be kept by the core and decoded in place of the next frame
// (when the stream's user data declares packed frames), past the checks made here.
size_t firstPlaneEnd(const uint8_t* frame, size_t length);

// Bits of the time increment for a time-increment resolution (at least 1).
int timeIncrementBits(uint32_t resolution);

class FrameIntake {
 public:
  FrameIntake(uint32_t width, uint32_t height, uint32_t timeResolution);

  // Checks the `length` bytes at `frame` and marks its plane header; the plane's coding type
  // when the frame may go to the core, nothing when it is refused. P-planes are refused
  // unless `predictable` (the core holds a picture to predict them from).
  std::optional<CodingType> admit(uint8_t* frame, size_t length, bool predictable);

  int timeBits() const { return timeBits_; }

 private:
  uint32_t width_;
  uint32_t height_;
  int timeBits_;
};

}  // namespace xelk::video

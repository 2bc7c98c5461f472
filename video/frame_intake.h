// SPDX-License-Identifier: GPL-2.0-or-later
// The checks a frame passes before it reaches the decoder core, made in the module's own copy
// of the frame: the frame begins with start codes, optional stream headers and then a video
// object plane of a coding type the stream's layer allows. The plane header's two marker bits
// are set, so that one damaged marker cannot make the core change the width of the time
// increment for the rest of the stream. A video object layer header in the frame is taken when
// its picture size is the decoder's; its time-increment resolution, its display order and its
// sprite coding then hold for the frames after it.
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
  // The layer's control parameters declare that it is not low delay: it may hold B-planes,
  // and its pictures come out in display order.
  bool displayOrder = false;
  // The layer's S-planes use global motion compensation (the only sprite coding decoded).
  bool globalMotion = false;
};

// Reads a video object layer header from the bytes after its start code; nothing for a
// truncated header, a shape other than rectangular or a time-increment resolution of 0. The
// fields after the picture size count as absent where the header is cut before them.
std::optional<LayerInfo> readLayerHeader(const uint8_t* data, size_t size);

// The bytes of a frame before its second plane start code, or all of them. A frame carries one
// plane: a plane after it would be kept by the core and decoded in place of the next frame
// (when the stream's user data declares packed frames), past the checks made here.
size_t firstPlaneEnd(const uint8_t* frame, size_t length);

// Bits of the time increment for a time-increment resolution (at least 1).
int timeIncrementBits(uint32_t resolution);

// What the header of an admitted plane says.
struct PlaneHeader {
  CodingType type;
  bool coded;  // false: the plane repeats the picture before it
};

class FrameIntake {
 public:
  FrameIntake(uint32_t width, uint32_t height, uint32_t timeResolution);

  // Checks the `length` bytes at `frame` and marks its plane header; the plane's header when
  // the frame may go to the core, nothing when it is refused. B-planes are refused unless the
  // layer puts its pictures in display order, S-planes unless its sprites are global motion
  // compensation. Every plane but an intra-coded I-plane is refused while the core holds no
  // picture of the decoder's size to predict it from: until an I-plane is decoded, and again
  // from a frame refused for its layer header (the planes after it belong to that layer) until
  // the next one.
  std::optional<PlaneHeader> admit(uint8_t* frame, size_t length);

  // True for a frame of one plane, without stream headers, that is not coded: in a stream of
  // packed frames it only holds the place of a B-plane that came packed in a frame before it.
  bool isPlaceholder(const uint8_t* frame, size_t length) const;

  // The core decoded an I-plane: the planes after it can be predicted.
  void intraDecoded() { predictable_ = true; }
  // The core dropped its pictures (the end of a stream): nothing can be predicted until the
  // next I-plane.
  void restart() { predictable_ = false; }

  int timeBits() const { return timeBits_; }
  bool displayOrder() const { return displayOrder_; }

 private:
  uint32_t width_;
  uint32_t height_;
  int timeBits_;
  bool displayOrder_ = false;
  bool globalMotion_ = false;
  bool predictable_ = false;
};

}  // namespace xelk::video

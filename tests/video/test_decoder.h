// SPDX-License-Identifier: GPL-2.0-or-later
// The video module's decoder for one test, called directly.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/video/test_streams.h"
#include "xelk/divx.h"

namespace xelk::test {

class DecoderSession {
 public:
  DecoderSession(int width, int height, int level = 0, int grey = 0);
  ~DecoderSession();
  DecoderSession(const DecoderSession&) = delete;
  DecoderSession& operator=(const DecoderSession&) = delete;

  bool ready() const { return ready_; }
  // Decodes a frame handed over in a block of exactly its size, so that a read beyond it is
  // seen by the address sanitizer.
  divx_picture decode(const std::vector<uint8_t>& frame);
  // The result of the last decode.
  int32_t result() const { return result_; }

 private:
  bool ready_;
  int32_t result_ = 0;
};

// The pictures of a stream as a host shows them: each frame's picture unless the frame's is
// held back (kDivxDelayed), a refused frame's being the last one again, then the pictures held
// back, handed out by calls with length 0.
struct ShownPictures {
  std::vector<RawPicture> pictures;
  std::vector<size_t> refused;  // the frames refused
};
ShownPictures decodeInDisplayOrder(DecoderSession& decoder,
                                   const std::vector<std::vector<uint8_t>>& frames, int height);

// The visible planes of a description, laid end to end (Y, U, V).
RawPicture visiblePlanes(const divx_picture& picture, int height);

// The visible luminance plane only.
std::vector<uint8_t> visibleLuma(const divx_picture& picture, int height);

}  // namespace xelk::test

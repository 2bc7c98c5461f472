// SPDX-License-Identifier: GPL-2.0-or-later
// The quantiser of every macroblock of the last displayed picture, as the post-filters read it:
// one row per macroblock row, each one entry longer than the picture's macroblock columns (a
// 720 x 576 picture has rows of 46 entries for its 45 x 36 macroblocks). Each value is twice
// the H.263 quantiser, as the decoder core exports it.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
struct AVFrame;
}

namespace xelk::video {

class QuantiserStore {
 public:
  // Sizes the store for columns x rows macroblocks, every quantiser 0; false when the memory
  // cannot be had.
  bool allocate(uint32_t columns, uint32_t rows);
  void release();

  // Takes the quantisers that the core attached to `frame` for the store's macroblocks; false,
  // the store left as it was, when the frame carries none for that many.
  bool take(const AVFrame& frame);

  const int8_t* values() const { return values_.data(); }
  int stride() const { return static_cast<int>(columns_ + 1); }

 private:
  std::vector<int8_t> values_;
  uint32_t columns_ = 0;
  uint32_t rows_ = 0;
};

}  // namespace xelk::video

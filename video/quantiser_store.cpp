// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/quantiser_store.h"

#include <new>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/video_enc_params.h>
}

namespace xelk::video {

// Copies the per-macroblock quantisers that libavutil side data carries into a padded grid. The
// grid must be sized first, because a frame's block count is checked against those dimensions.
bool QuantiserStore::allocate(uint32_t columns, uint32_t rows) {
  columns_ = columns;
  rows_ = rows;
  try {
    values_.assign(size_t{columns + 1} * rows, 0);
  } catch (const std::bad_alloc&) {
    // The dimensions were set before the allocation, so they must be zeroed again to match the
    // empty grid.
    release();
    return false;
  }
  return true;
}

void QuantiserStore::release() {
  values_ = {};
  columns_ = rows_ = 0;
}

bool QuantiserStore::take(const AVFrame& frame) {
  const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
  if (side == nullptr) return false;
  auto* parameters = reinterpret_cast<AVVideoEncParams*>(side->data);
  if (parameters->type != AV_VIDEO_ENC_PARAMS_MPEG2) return false;
  // Zero blocks means the picture-wide qp applies to every macroblock.
  if (parameters->nb_blocks != 0 && parameters->nb_blocks != columns_ * rows_) return false;
  const size_t stride = columns_ + 1;
  for (uint32_t row = 0; row < rows_; ++row) {
    for (uint32_t column = 0; column < columns_; ++column) {
      int32_t quantiser = parameters->qp;
      if (parameters->nb_blocks != 0) {
        quantiser += av_video_enc_params_block(parameters, row * columns_ + column)->delta_qp;
      }
      // With 45 columns, block 45 (row 1, column 0) lands at entry 46; entry 45 is padding and
      // stays 0.
      values_[row * stride + column] = static_cast<int8_t>(quantiser);
    }
  }
  return true;
}

}  // namespace xelk::video

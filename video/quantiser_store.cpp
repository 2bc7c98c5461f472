// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/quantiser_store.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/video_enc_params.h>
}

namespace xelk::video {

void QuantiserStore::take(const AVFrame& frame, uint32_t columns, uint32_t rows) {
  const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
  if (side == nullptr) return;
  auto* parameters = reinterpret_cast<AVVideoEncParams*>(side->data);
  if (parameters->type != AV_VIDEO_ENC_PARAMS_MPEG2) return;
  if (parameters->nb_blocks != 0 && parameters->nb_blocks != columns * rows) return;
  for (uint32_t row = 0; row < rows; ++row) {
    for (uint32_t column = 0; column < columns; ++column) {
      int32_t quantiser = parameters->qp;
      if (parameters->nb_blocks != 0) {
        quantiser += av_video_enc_params_block(parameters, row * columns + column)->delta_qp;
      }
      values[row * kQuantiserStride + column] = static_cast<int8_t>(quantiser);
    }
  }
}

}  // namespace xelk::video

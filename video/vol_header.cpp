// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/vol_header.h"

#include "video/bit_writer.h"

namespace xelk::video {

std::vector<uint8_t> videoObjectLayerHeader(uint32_t width, uint32_t height) {
  constexpr uint32_t kSimpleObjectType = 1;
  constexpr uint32_t kSquarePixels = 1;
  constexpr uint32_t kRectangular = 0;
  BitWriter out;
  out.put(0x00000100, 32);  // video object 0
  out.put(0x00000120, 32);  // video object layer 0
  out.put(0, 1);            // random_accessible_vol
  out.put(kSimpleObjectType, 8);
  out.put(0, 1);  // is_object_layer_identifier: version 1
  out.put(kSquarePixels, 4);
  out.put(0, 1);  // vol_control_parameters
  out.put(kRectangular, 2);
  out.put(1, 1);  // marker
  out.put(kFixedTimeResolution, 16);
  out.put(1, 1);  // marker
  out.put(0, 1);  // fixed_vop_rate
  out.put(1, 1);  // marker
  out.put(width, 13);
  out.put(1, 1);  // marker
  out.put(height, 13);
  out.put(1, 1);  // marker
  out.put(0, 1);  // interlaced
  out.put(1, 1);  // obmc_disable
  out.put(0, 1);  // sprite_enable
  out.put(0, 1);  // not_8_bit
  out.put(0, 1);  // quant_type: H.263
  out.put(1, 1);  // complexity_estimation_disable
  out.put(0, 1);  // resync_marker_disable
  out.put(0, 1);  // data_partitioned
  out.put(0, 1);  // scalability
  out.stuff();
  return out.bytes();
}

}  // namespace xelk::video

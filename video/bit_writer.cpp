// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/bit_writer.h"

namespace xelk::video {

// Packs bits into bytes from the top down, adding bytes as needed.
void BitWriter::put(uint32_t value, int count) {
  for (int bit = count - 1; bit >= 0; --bit) {
    if (freeBits_ == 0) {
      bytes_.push_back(0);
      freeBits_ = 8;
    }
    --freeBits_;
    bytes_.back() |= static_cast<uint8_t>(((value >> bit) & 1u) << freeBits_);
  }
}

void BitWriter::stuff() {
  put(0, 1);
  // On a byte boundary this makes a whole 0x7F byte.
  put((1u << freeBits_) - 1, freeBits_);
}

}  // namespace xelk::video

// SPDX-License-Identifier: GPL-2.0-or-later
// Writes a bit string most significant bit first, as MPEG-4 headers are laid out.
#pragma once

#include <cstdint>
#include <vector>

namespace xelk::video {

class BitWriter {
 public:
  // Appends the low `count` bits of `value` (count 0..32).
  void put(uint32_t value, int count);
  // Stuffs to the next byte boundary as a header ends: one 0 bit, then 1 bits.
  void stuff();
  // The bytes written; a partial last byte is padded with 0 bits.
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int freeBits_ = 0;  // unused low bits of the last byte
};

}  // namespace xelk::video

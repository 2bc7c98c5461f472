// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a bit string most significant bit first, never past its end: a read beyond it yields
// zero bits and marks the reader as overrun.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xelk::video {

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint32_t get(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | bit();
    return value;
  }
  uint32_t bit() {
    if (position_ >= size_ * 8) {
      overrun_ = true;
      return 0;
    }
    uint32_t value = (data_[position_ / 8] >> (7 - position_ % 8)) & 1u;
    ++position_;
    return value;
  }
  void skip(int count) { get(count); }

  size_t position() const { return position_; }  // in bits
  bool overrun() const { return overrun_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  bool overrun_ = false;
};

}  // namespace xelk::video

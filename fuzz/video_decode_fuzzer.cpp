// SPDX-License-Identifier: GPL-2.0-or-later
// divx_decode on arbitrary frames. Input: one byte of post-processing level, one byte of
// options (bit 0 grey mode; the size 176 x 144, or with bit 1 320 x 240, with bit 2 642 x 362),
// then frames, each a 16-bit little-endian length and that many bytes (length 0: the end of a
// stream, handing out a picture held back). Each frame is handed over in a block of exactly its
// size, so a read beyond it is caught. A frame that gives no new picture (refused, or its
// picture held back) must describe the picture before it again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "xelk/divx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t parameters[2] = {int32_t(data[0]) - 10, data[1] & 1};
  const bool medium = data[1] & 2;
  const bool uneven = data[1] & 4;  // not a multiple of 16
  const int width = uneven ? 642 : medium ? 320 : 176;
  const int height = uneven ? 362 : medium ? 240 : 144;
  if (divx_init(width, height, parameters) != 1) return 0;
  size_t at = 2;
  divx_picture last{};
  while (at + 2 <= size) {
    size_t length = std::min<size_t>(data[at] | size_t(data[at + 1]) << 8, size - at - 2);
    at += 2;
    std::unique_ptr<uint8_t[]> frame(new uint8_t[length]);
    if (length != 0) std::memcpy(frame.get(), data + at, length);
    at += length;
    divx_picture picture{};
    int32_t result = divx_decode(frame.get(), uint32_t(length), &picture);
    if (result != kDivxDecoded && result != kDivxRefused && result != kDivxDelayed) {
      __builtin_trap();
    }
    if (result != kDivxDecoded && last.y_plane != nullptr && picture.y_plane != last.y_plane) {
      __builtin_trap();
    }
    last = picture;
    // Touch the described corners: the planes must be valid memory.
    volatile uint8_t corners =
        picture.y_plane[0] ^
        picture.y_plane[size_t(picture.uv_height * 2 - 1) * picture.y_stride + picture.width - 1] ^
        picture.u_plane[0] ^ picture.v_plane[0];
    (void)corners;
  }
  divx_deinit();
  return 0;
}

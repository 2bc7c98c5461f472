// SPDX-License-Identifier: GPL-2.0-or-later
// divx_decode on arbitrary frames. Input: one byte of post-processing level, one byte of
// options (bit 0 grey mode, bit 1 the 320 x 240 size instead of 176 x 144), then frames, each
// a 16-bit little-endian length and that many bytes. Each frame is handed over in a block of
// exactly its size, so a read beyond it is caught. A refused frame must describe the picture
// before it again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "xelk/divx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t parameters[2] = {int32_t(data[0]) - 10, data[1] & 1};
  bool medium = data[1] & 2;
  if (divx_init(medium ? 320 : 176, medium ? 240 : 144, parameters) != 1) return 0;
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
    // A refused frame describes the last picture again.
    if (result != kDivxDecoded &&
        (result != kDivxRefused || (last.y_plane != nullptr && picture.y_plane != last.y_plane))) {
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

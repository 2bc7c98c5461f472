// SPDX-License-Identifier: GPL-2.0-or-later
// The video module's interface: its three operations (xelk/video_functions.h lists their table
// order) and the picture description that a decode hands back.
#pragma once

#include <cstdint>

// Where the planes of a decoded picture lie. The planes belong to the module: they stay valid
// until the next decode (post-processing on) or the one after it (off), and until deinit.
struct divx_picture {
  uint32_t y_stride;   // bytes from one luminance row to the next
  uint32_t width;      // picture width in pixels
  uint32_t uv_stride;  // bytes from one chrominance row to the next (both planes)
  uint32_t uv_height;  // rows of each chrominance plane: height / 2
  uint8_t* y_plane;    // top-left luminance sample
  uint8_t* u_plane;    // top-left Cb sample
  uint8_t* v_plane;    // top-left Cr sample
};

// The initialisation parameters: word 0 the post-processing level (0..100, 0 off), word 1
// nonzero for luminance-only decoding.
enum DivxParameter : uint32_t { kDivxPostLevel = 0, kDivxGreyMode = 1 };

// Sets the decoder up for a stream of the given size (multiples of 16, at most 720 x 576).
// 1 when ready; 0 when the size is not supported or the buffers cannot be allocated.
int32_t divx_init(int32_t width, int32_t height, const int32_t* parameters);
// Releases what divx_init allocated; 0.
int32_t divx_deinit();
// Decodes one frame of `length` bytes and describes the picture in `picture`; 0.
int32_t divx_decode(const uint8_t* data, uint32_t length, divx_picture* picture);

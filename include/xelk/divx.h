// SPDX-License-Identifier: GPL-2.0-or-later
// The video module's interface: its three operations (xelk/video_functions.h lists their table
// order) and the picture description that a decode hands back.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

// Where the planes of a decoded picture lie. The planes belong to the module: they stay valid
// until the next decode (post-processing on) or the one after it (off), and until deinit.
typedef struct divx_picture divx_picture;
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
enum DivxParameter XELK_ENUM_TYPE(uint32_t) { kDivxPostLevel = 0, kDivxGreyMode = 1 };

// Sets the decoder up for a stream of the given size (multiples of 16, at most 720 x 576).
// 1 when ready; 0 when the size is not supported or the buffers cannot be allocated.
int32_t divx_init(int32_t width, int32_t height, const int32_t* parameters);
// Releases what divx_init allocated; 0.
int32_t divx_deinit();
// Results of divx_decode.
enum DivxDecodeResult XELK_ENUM_TYPE(int32_t) { kDivxDecoded = 0, kDivxRefused = -1 };

// Decodes one frame of `length` bytes and describes the picture in `picture` (unless null).
// kDivxDecoded: the description is the frame's picture (for a plane that is not coded, the
// picture before it); a damaged frame counts as decoded when the decoder conceals the damage.
// kDivxRefused: the frame gave no picture, and the description repeats the last one (before
// the first, a reference frame that holds no picture; zero without a decoder set up). Refused
// are frames without an I- or P-plane (B-planes and sprites included); P-planes and planes
// that are not coded while no picture of the decoder's size exists to predict them from
// (before the first I-plane, and from a layer header of another size, or unreadable, up to
// the next I-plane); frames the decoder cannot decode; and any frame when no decoder is set
// up. Through a call message the result word holds -1 sign-extended.
int32_t divx_decode(const uint8_t* data, uint32_t length, divx_picture* picture);

XELK_END_C_DECLS

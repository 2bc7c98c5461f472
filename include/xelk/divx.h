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

// Sets the decoder up for a stream of the given size: even, from 16 x 16 up to 1920 x 1088.
// The decoder covers the macroblock-aligned coded size (multiples of 16); the description
// gives the visible width x height from its top-left corner. 1 when ready; 0 when the size is
// not supported or the buffers cannot be allocated.
int32_t divx_init(int32_t width, int32_t height, const int32_t* parameters);
// Releases what divx_init allocated; 0.
int32_t divx_deinit(void);
// Results of divx_decode.
enum DivxDecodeResult XELK_ENUM_TYPE(int32_t) { kDivxDecoded = 0, kDivxDelayed = 1, kDivxRefused = -1 };

// Decodes one frame of `length` bytes and describes the picture in `picture` (unless null).
//
// Pictures come in display order. A stream is decoded as a simple-profile stream, each frame's
// picture with its own call, unless its video object layer header (handed over in front of
// its first plane, as containers keep it) declares it not low delay, as streams with B-planes
// do. Such a stream has one picture of delay: the call of each I-, P- or S-plane gives the
// picture of the I-, P- or S-plane before it, the call of a B-plane its own picture, and the
// first frame gives none (kDivxDelayed). A frame that packs a P- and a B-plane (DivX and Xvid
// "packed" streams) gives the picture before its P-plane, the packed B-plane's picture comes
// with the next call, and the small frame that only holds the B-plane's place (a plane that is
// not coded) is passed over then. At the end of the stream the host calls with `length` 0
// (`data` is not read) until the result is kDivxRefused: each such call gives one picture held
// back. After that the decoder starts over: the next picture decoded must be an I-plane. For a
// simple-profile stream a call with length 0 has nothing to give: kDivxRefused. A layer header
// that turns display order on or off starts the decoder over as well, from its own I-plane.
// With post-processing on, each picture is filtered with its own quantisers, except the one
// handed out at the end: the decoder core gives none for it, and it is filtered as libpostproc
// filters a picture without quantisers (as ffmpeg's pp filter does it too).
//
// kDivxDecoded: the description is a new picture (for a plane that is not coded, the picture
// before it); a damaged frame counts as decoded when the decoder conceals the damage.
// kDivxDelayed: the frame was decoded; its picture comes with a later call, and the
// description repeats the last one.
// kDivxRefused: the frame gave no picture, and the description repeats the last one (before
// the first, a reference frame that holds no picture; zero without a decoder set up). Refused
// are frames without a plane; B-planes of a stream not declared as such, and S-planes of one
// whose sprites are not global motion compensation; planes other than I-planes while no
// picture of the decoder's size exists to predict them from (before the first I-plane, from a
// layer header of another size, or unreadable, up to the next I-plane, and after the end of a
// stream); B-planes without the two pictures around them; a frame that would be the third
// plane waiting behind packed frames (packed frames without placeholders); frames the decoder
// cannot decode;
// and any frame when no decoder is set up. Through a call message the result word holds -1
// sign-extended.
//
// The planes of a description stay valid as the picture description says; in display order,
// without post-processing, also a B-plane's planes stay valid until the decode after the next.
int32_t divx_decode(const uint8_t* data, uint32_t length, divx_picture* picture);

XELK_END_C_DECLS

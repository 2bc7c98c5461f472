// SPDX-License-Identifier: GPL-2.0-or-later
// The video module's three operations, each a call of the decoder core.
#include "xelk/divx.h"

#include "video/decore.h"

using xelk::video::decore;

int32_t divx_init(int32_t width, int32_t height, const int32_t* parameters) {
  // A null parameter array means level 0 and colour output.
  int32_t level = parameters ? parameters[kDivxPostLevel] : 0;
  int32_t grey = parameters ? parameters[kDivxGreyMode] : 0;
  xelk::video::DecoreInit init{width, height, xelk::video::kPictureDescriptionForm};
  if (decore(0, xelk::video::kDecoreInit, &init, &grey) != 0) return 0;
  // Has to follow the initialise call, since opening turns post-processing off. The result is not
  // looked at, so a refused level does not make divx_init fail.
  decore(0, xelk::video::kDecoreSetPostProcessing, &level, nullptr);
  return 1;
}

int32_t divx_deinit() { return decore(0, xelk::video::kDecoreRelease, nullptr, nullptr); }

int32_t divx_decode(const uint8_t* data, uint32_t length, divx_picture* picture) {
  xelk::video::DecoreFrame frame{picture, data, length, 1};
  switch (decore(0, xelk::video::kDecoreDecode, &frame, nullptr)) {
    case 0:
      return kDivxDecoded;
    case xelk::video::kDecoreDelayed:
      return kDivxDelayed;
    // Whatever is neither a picture nor a delay counts as refused, kDecoreNoPicture among them.
    default:
      return kDivxRefused;
  }
}

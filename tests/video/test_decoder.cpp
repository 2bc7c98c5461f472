// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/video/test_decoder.h"

#include <cstring>
#include <memory>

namespace xelk::test {

namespace {

// Runs the module's C decoder behind a C++ object and packs the pictures it describes into plain
// byte vectors. The constructor starts the decoder and the destructor ends it. Each decode returns
// a description and leaves its status in result(), which decodeInDisplayOrder reads before the
// next call replaces it. Planes are copied row by row, so the stride's padding is left behind.
void appendPlane(RawPicture& out, const uint8_t* plane, uint32_t stride, uint32_t width,
                 uint32_t rows) {
  for (uint32_t row = 0; row < rows; ++row) {
    const uint8_t* line = plane + size_t{row} * stride;
    out.insert(out.end(), line, line + width);
  }
}

}  // namespace

DecoderSession::DecoderSession(int width, int height, int level, int grey) {
  const int32_t parameters[2] = {level, grey};
  ready_ = divx_init(width, height, parameters) == 1;
}

DecoderSession::~DecoderSession() { divx_deinit(); }

divx_picture DecoderSession::decode(const std::vector<uint8_t>& frame) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size()]);
  if (!frame.empty()) std::memcpy(exact.get(), frame.data(), frame.size());
  divx_picture picture{};
  result_ = divx_decode(exact.get(), static_cast<uint32_t>(frame.size()), &picture);
  return picture;
}

ShownPictures decodeInDisplayOrder(DecoderSession& decoder,
                                   const std::vector<std::vector<uint8_t>>& frames, int height) {
  ShownPictures shown;
  for (size_t i = 0; i < frames.size(); ++i) {
    divx_picture picture = decoder.decode(frames[i]);
    if (decoder.result() == kDivxDelayed) continue;
    // A refused frame falls through and still adds a picture. The index counts frames, so it no
    // longer matches the position in pictures once a frame has been held back.
    if (decoder.result() == kDivxRefused) shown.refused.push_back(i);
    shown.pictures.push_back(visiblePlanes(picture, height));
  }
  // The loop ends at the first result other than kDivxDecoded, so a refusal here adds no picture.
  for (divx_picture picture = decoder.decode({}); decoder.result() == kDivxDecoded;
       picture = decoder.decode({})) {
    shown.pictures.push_back(visiblePlanes(picture, height));
  }
  return shown;
}

RawPicture visiblePlanes(const divx_picture& picture, int height) {
  RawPicture out;
  appendPlane(out, picture.y_plane, picture.y_stride, picture.width, static_cast<uint32_t>(height));
  // Chroma is half as wide, and its row count comes from the description, not from height.
  appendPlane(out, picture.u_plane, picture.uv_stride, picture.width / 2, picture.uv_height);
  appendPlane(out, picture.v_plane, picture.uv_stride, picture.width / 2, picture.uv_height);
  return out;
}

std::vector<uint8_t> visibleLuma(const divx_picture& picture, int height) {
  RawPicture out;
  appendPlane(out, picture.y_plane, picture.y_stride, picture.width, static_cast<uint32_t>(height));
  return out;
}

}  // namespace xelk::test

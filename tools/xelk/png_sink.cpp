// SPDX-License-Identifier: GPL-2.0-or-later
// One PNG picture per frame, named by a pattern whose integer conversion ("%d", "%04d")
// becomes the frame number; the planes are converted to RGB with libswscale. The path of each
// picture is told as it is written.
#include <vector>

#include "toolkit/frame_names.h"
#include "toolkit/output_file.h"
#include "toolkit/png_file.h"
#include "tools/xelk/frame_sink.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace xelk::tools {

namespace {

class PngSink : public FrameSink {
 public:
  PngSink(const std::string& pattern, const StreamShape& shape)
      : pattern_(pattern),
        width_(shape.width),
        height_(shape.height),
        rgb_(size_t(shape.width) * shape.height * 3),
        scaler_(sws_getContext(shape.width, shape.height, AV_PIX_FMT_YUV420P, shape.width,
                               shape.height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr,
                               nullptr)) {
    if (scaler_ == nullptr) throw CommandError(pattern, "cannot set up the colour conversion");
  }
  ~PngSink() override { sws_freeContext(scaler_); }

  void write(const divx_picture& picture, int index) override {
    const uint8_t* planes[3] = {picture.y_plane, picture.u_plane, picture.v_plane};
    const int strides[3] = {int(picture.y_stride), int(picture.uv_stride), int(picture.uv_stride)};
    uint8_t* out[1] = {rgb_.data()};
    const int outStride[1] = {width_ * 3};
    sws_scale(scaler_, planes, strides, 0, height_, out, outStride);
    const std::string path = framePath(pattern_, uint32_t(index));
    writeRgbPng(path, uint32_t(width_), uint32_t(height_), rgb_.data());
    reportWritten(path);
  }

  void finish() override {}

 private:
  std::string pattern_;
  int width_;
  int height_;
  std::vector<uint8_t> rgb_;
  SwsContext* scaler_;
};

}  // namespace

std::unique_ptr<FrameSink> makePngSink(const std::string& pattern, const StreamShape& shape) {
  return std::make_unique<PngSink>(pattern, shape);
}

}  // namespace xelk::tools
